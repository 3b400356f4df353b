/*
 * Converts snippets to and from JSON and supplies the checked field readers that the dictionary
 * entries and learned corrections use as well. Each reader finds its key through field, tests the
 * type and throws RulesDecodingError with the key's name on a mismatch.
 */
#include "core/rules/Snippet.h"

#include <nlohmann/json.hpp>

namespace sorvane::core {

namespace JsonFields {

namespace {

const nlohmann::json& field(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) throw RulesDecodingError("expected an object");
    const auto found = object.find(key);
    if (found == object.end()) throw RulesDecodingError(std::string("missing key \"") + key + "\"");
    return *found;
}

[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw RulesDecodingError(std::string("\"") + key + "\" is not " + expected);
}

} // namespace

// The result refers into the document, as it does for array, so the document must outlive it and
// stay unchanged meanwhile.
const std::string& string(const nlohmann::json& object, const char* key) {
    const auto& value = field(object, key);
    if (!value.is_string()) wrongType(key, "a string");
    return value.get_ref<const std::string&>();
}

const nlohmann::json& array(const nlohmann::json& object, const char* key) {
    const auto& value = field(object, key);
    if (!value.is_array()) wrongType(key, "an array");
    return value;
}

double number(const nlohmann::json& object, const char* key) {
    const auto& value = field(object, key);
    // Integers pass as well: 5 is read as 5.0.
    if (!value.is_number()) wrongType(key, "a number");
    return value.get<double>();
}

Uuid uuid(const nlohmann::json& object, const char* key) {
    const auto id = Uuid::parse(string(object, key));
    // The dereference below relies on wrongType not returning.
    if (!id) wrongType(key, "a UUID");
    return *id;
}

nlohmann::json parse(std::string_view text) {
    try {
        return JsonFiles::parse(text);
    } catch (const DecodingError& e) {
        throw RulesDecodingError(e.what());
    }
}

} // namespace JsonFields

nlohmann::json Snippet::toJson() const {
    return {{"id", id.string()}, {"cue", cue}, {"expansion", expansion}};
}

Snippet Snippet::fromJson(const nlohmann::json& json) {
    Snippet snippet;
    snippet.id = JsonFields::uuid(json, "id");
    snippet.cue = JsonFields::string(json, "cue");
    snippet.expansion = JsonFields::string(json, "expansion");
    return snippet;
}

} // namespace sorvane::core
