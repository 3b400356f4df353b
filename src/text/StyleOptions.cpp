/*
 * Turns the style values into text and JSON and back. Two constant tables pair each language and
 * tone with its name, and both directions of the conversion read the same table, so a name is
 * spelled once. Decoding is strict: a missing key, a wrong type or an unknown name throws
 * StyleOptionsError instead of falling back to a default.
 */
#include "text/StyleOptions.h"

#include "text/EnumNames.h"

#include <nlohmann/json.hpp>

namespace sorvane::text {

namespace {

constexpr EnumNames<StyleLanguage, 3> languageNames{
    {{{StyleLanguage::en, "en"}, {StyleLanguage::de, "de"}, {StyleLanguage::fr, "fr"}}}};
constexpr EnumNames<Tone, 3> toneNames{
    {{{Tone::formal, "formal"}, {Tone::casual, "casual"}, {Tone::veryCasual, "veryCasual"}}}};

} // namespace

std::string_view StyleLanguages::rawValue(StyleLanguage language) {
    return languageNames.rawValue(language);
}

std::optional<StyleLanguage> StyleLanguages::fromRawValue(std::string_view raw) {
    return languageNames.fromRawValue(raw);
}

std::string_view Tones::rawValue(Tone tone) {
    return toneNames.rawValue(tone);
}

std::optional<Tone> Tones::fromRawValue(std::string_view raw) {
    return toneNames.fromRawValue(raw);
}

namespace {

// Returns a reference into json, so the result must not outlive it. Without the object test, find
// would merely report an array or a number as lacking the key.
const nlohmann::json& required(const nlohmann::json& json, const char* key) {
    if (!json.is_object()) throw StyleOptionsError("style options: not an object");
    const auto it = json.find(key);
    if (it == json.end()) throw StyleOptionsError(std::string("style options: missing key \"") + key + "\"");
    return *it;
}

bool requiredBool(const nlohmann::json& json, const char* key) {
    const nlohmann::json& value = required(json, key);
    // The numbers 0 and 1 are refused too; only true and false pass.
    if (!value.is_boolean())
        throw StyleOptionsError(std::string("style options: \"") + key + "\" is not a boolean");
    return value.get<bool>();
}

} // namespace

void to_json(nlohmann::json& json, StyleLanguage language) {
    json = std::string(StyleLanguages::rawValue(language));
}

void from_json(const nlohmann::json& json, StyleLanguage& language) {
    const auto parsed =
        json.is_string() ? StyleLanguages::fromRawValue(json.get_ref<const std::string&>()) : std::nullopt;
    if (!parsed) throw StyleOptionsError("not a style language: " + json.dump());
    // Reached only after a successful look-up, so a failed decode leaves the caller's value as it
    // was.
    language = *parsed;
}

void to_json(nlohmann::json& json, Tone tone) {
    json = std::string(Tones::rawValue(tone));
}

void from_json(const nlohmann::json& json, Tone& tone) {
    const auto parsed =
        json.is_string() ? Tones::fromRawValue(json.get_ref<const std::string&>()) : std::nullopt;
    if (!parsed) throw StyleOptionsError("not a tone: " + json.dump());
    tone = *parsed;
}

nlohmann::json StyleOptions::toJson() const {
    // Each inner pair starts with a string, so the library builds an object, not an array. The
    // keys must match those fromJson reads.
    return nlohmann::json{{"removeFillers", removeFillers},
                          {"fixBacktracking", fixBacktracking},
                          {"formatLists", formatLists},
                          {"emoji", emoji},
                          {"tone", std::string(Tones::rawValue(tone))}};
}

// Keys are checked in this order and the first bad one ends the decoding; additional keys are
// ignored.
StyleOptions StyleOptions::fromJson(const nlohmann::json& json) {
    StyleOptions options;
    options.removeFillers = requiredBool(json, "removeFillers");
    options.fixBacktracking = requiredBool(json, "fixBacktracking");
    options.formatLists = requiredBool(json, "formatLists");
    options.emoji = requiredBool(json, "emoji");
    from_json(required(json, "tone"), options.tone);
    return options;
}

void to_json(nlohmann::json& json, const StyleOptions& options) {
    json = options.toJson();
}

void from_json(const nlohmann::json& json, StyleOptions& options) {
    options = StyleOptions::fromJson(json);
}

} // namespace sorvane::text
