/*
 * Turns a JSON document into libraries, credits and licence texts, accepting it whole or not at
 * all. load reads and parses the file, then hands the result to decode, which checks each value it
 * takes before copying it. A missing key or wrong type ends in fail, which throws, so decoding
 * stops at the first problem and the caller never gets a half-filled result. The lookups at the
 * end work on the decoded copy and no longer need the JSON.
 */
#include "core/about/Acknowledgements.h"

#include "core/base/DataFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sorvane::core {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw AcknowledgementsError("acknowledgements: " + where + " " + what);
}

// Returns a reference into object, so the document must outlive its use. A null counts as missing,
// so the callers' type messages are kept for values that are really there.
const json& member(const json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) fail(where, std::string("lacks \"") + key + "\"");
    return *it;
}

std::string requiredString(const json& object, const char* key, const std::string& where) {
    const auto& value = member(object, key, where);
    if (!value.is_string()) fail(where, std::string("has a \"") + key + "\" that is not a string");
    return value.get<std::string>();
}

// An absent or null key is none; a present value must be a string.
std::optional<std::string> optionalString(const json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) fail(where, std::string("has a \"") + key + "\" that is not a string");
    return it->get<std::string>();
}

const json& requiredArray(const json& object, const char* key) {
    const auto& value = member(object, key, "the document");
    if (!value.is_array()) fail("the document", std::string("has a \"") + key + "\" that is not an array");
    return value;
}

} // namespace

Acknowledgements Acknowledgements::decode(const json& document) {
    if (!document.is_object()) fail("the document", "is not an object");
    Acknowledgements out;

    const auto& libraries = requiredArray(document, "libraries");
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        // Messages count from 1: a problem in libraries[0] is reported as "library 1".
        const auto where = "library " + std::to_string(i + 1);
        const auto& item = libraries[i];
        if (!item.is_object()) fail(where, "is not an object");
        // Braced initialisers run left to right, so when both name and url are missing the message
        // names "name".
        out.libraries.push_back({requiredString(item, "name", where), optionalString(item, "version", where),
                                 requiredString(item, "licence", where), requiredString(item, "url", where),
                                 optionalString(item, "text", where)});
    }

    const auto& credits = requiredArray(document, "credits");
    for (std::size_t i = 0; i < credits.size(); ++i) {
        const auto where = "credit " + std::to_string(i + 1);
        const auto& item = credits[i];
        if (!item.is_object()) fail(where, "is not an object");
        Credit credit{requiredString(item, "name", where),    requiredString(item, "by", where),
                      requiredString(item, "licence", where), requiredString(item, "url", where),
                      requiredString(item, "note", where),    Scope::app};
        // Credit already starts as app, so only "website" changes it; any third word fails instead
        // of quietly counting as app.
        const auto scope = requiredString(item, "scope", where);
        if (scope == "website")
            credit.scope = Scope::website;
        else if (scope != "app")
            fail(where, "has the unknown scope \"" + scope + "\"");
        out.credits.push_back(std::move(credit));
    }

    const auto& texts = member(document, "texts", "the document");
    if (!texts.is_object()) fail("the document", "has a \"texts\" that is not an object");
    // Only the type is checked here. The text keys that libraries name are not compared with
    // these, so text() can still return none for one.
    for (const auto& [key, value] : texts.items()) {
        if (!value.is_string()) fail("text \"" + key + "\"", "is not a string");
        out.texts.emplace(key, value.get<std::string>());
    }
    return out;
}

Acknowledgements Acknowledgements::load(const std::filesystem::path& file) {
    std::string contents;
    try {
        contents = DataFiles::read(file);
    } catch (const std::filesystem::filesystem_error& e) {
        // Takes just the reason from the error code, because the message already has the path and
        // what() may repeat it.
        throw AcknowledgementsError("cannot read " + file.string() + ": " + e.code().message());
    }
    json document;
    try {
        document = json::parse(contents);
    } catch (const json::exception& error) {
        throw AcknowledgementsError(file.string() + " is not valid JSON: " + error.what());
    }
    // Errors from decode pass through unchanged: they name the place in the document, not the
    // file.
    return decode(document);
}

std::vector<Acknowledgements::Credit> Acknowledgements::creditsFor(Scope scope) const {
    std::vector<Credit> out;
    for (const auto& credit : credits)
        if (credit.scope == scope) out.push_back(credit);
    return out;
}

std::optional<std::string> Acknowledgements::text(std::string_view key) const {
    // The map uses the default std::string comparison, so the view has to become a string before
    // find accepts it.
    const auto it = texts.find(std::string(key));
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

} // namespace sorvane::core
