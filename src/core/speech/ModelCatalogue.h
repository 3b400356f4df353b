#pragma once
// The speech models a user can pick: the pocketsphinx model installed with the system package (the
// default: it works at once and offline) and the Whisper models from whisper.cpp's published ggml files,
// each with its download address, published SHA-1, approximate size, languages and licence. The choice
// is stored as the entry's id.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sorvane::core {

struct SpeechModel {
    std::string_view id;      // the stored choice: "pocketsphinx-en-us", "whisper-base.en", …
    std::string_view name;    // "Whisper base.en": what the worker reports once it is loaded
    std::string_view engine;  // "pocketsphinx" or "whisper"
    std::string_view url;     // empty: the model installed with the system package
    std::string_view sha1;    // the published SHA-1 of the download; empty for the installed model
    std::uint64_t bytes = 0;  // about this much on disk
    bool multilingual = false; // English only otherwise
    std::string_view licence;
    std::string_view summary; // one line for the pickers
};

namespace ModelCatalogue {

inline constexpr std::string_view defaultId = "pocketsphinx-en-us";
// What onboarding suggests downloading: accurate on English, quick on two cores.
inline constexpr std::string_view recommendedId = "whisper-base.en";

std::span<const SpeechModel> all();
// The entry with the id; none for an unknown id (a stored value from a later version).
const SpeechModel* find(std::string_view id);
// The entry with the id, else the default.
const SpeechModel& orDefault(std::string_view id);

} // namespace ModelCatalogue

} // namespace sorvane::core
