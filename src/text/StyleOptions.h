#pragma once
// The values that steer every formatting rule: the language of a transcript (when it is one of the
// three with rule tables), the tone, and the per-transcript switches.

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvane::text {

// The languages that have rule tables, in declaration order.
enum class StyleLanguage { en, de, fr };

// How casually text is written, in declaration order (also the order all tones are listed in).
enum class Tone { formal, casual, veryCasual };

namespace StyleLanguages {
inline constexpr std::array<StyleLanguage, 3> all = {StyleLanguage::en, StyleLanguage::de, StyleLanguage::fr};
// "en", "de", "fr".
std::string_view rawValue(StyleLanguage language);
// The language with this raw value, or none.
std::optional<StyleLanguage> fromRawValue(std::string_view raw);
// The one of three per-language values that belongs to language.
template <typename T>
const T& pick(StyleLanguage language, const T& en, const T& de, const T& fr) {
    return language == StyleLanguage::de ? de : language == StyleLanguage::fr ? fr : en;
}
} // namespace StyleLanguages

namespace Tones {
inline constexpr std::array<Tone, 3> all = {Tone::formal, Tone::casual, Tone::veryCasual};
// "formal", "casual", "veryCasual".
std::string_view rawValue(Tone tone);
// The tone with this raw value, or none.
std::optional<Tone> fromRawValue(std::string_view raw);
} // namespace Tones

// What to do to one transcript.
struct StyleOptions {
    bool removeFillers = false;   // remove fillers and stutters
    bool fixBacktracking = false; // resolve spoken self-corrections
    bool formatLists = false;     // turn spoken enumerations into numbered lists
    bool emoji = false;           // turn spoken emoji names into emoji
    Tone tone = Tone::formal;     // casing and punctuation style

    bool operator==(const StyleOptions&) const = default;

    // {"removeFillers", "fixBacktracking", "formatLists", "emoji" (booleans), "tone" (raw value)}.
    nlohmann::json toJson() const;
    // All five keys are required with those types; anything else throws StyleOptionsError.
    static StyleOptions fromJson(const nlohmann::json& json);
};

// A JSON document that is not a valid StyleOptions (or Tone / StyleLanguage) value.
class StyleOptionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// nlohmann::json conversions (found by argument-dependent look-up); decoding throws StyleOptionsError.
void to_json(nlohmann::json& json, StyleLanguage language);
void from_json(const nlohmann::json& json, StyleLanguage& language);
void to_json(nlohmann::json& json, Tone tone);
void from_json(const nlohmann::json& json, Tone& tone);
void to_json(nlohmann::json& json, const StyleOptions& options);
void from_json(const nlohmann::json& json, StyleOptions& options);

} // namespace sorvane::text
