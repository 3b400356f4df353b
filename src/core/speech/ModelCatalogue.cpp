/*
 * Holds a fixed table of speech models built at compile time and looks entries up by id. Callers
 * get a span, pointer or reference into that table, so results stay valid for the life of the
 * program and must not be freed. The fallback lookup goes through the plain one.
 */
#include "core/speech/ModelCatalogue.h"

#include <array>

namespace sorvane::core::ModelCatalogue {

namespace {

constexpr std::uint64_t mib = 1024 * 1024;
// The argument must be a string literal: adjacent literals are joined at compile time, so
// "tiny.en" ends the address in ggml-tiny.en.bin.
#define WHISPER_GGML(file) "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-" file ".bin"

constexpr std::array<SpeechModel, 6> models{{
    {"pocketsphinx-en-us", "PocketSphinx en-us", "pocketsphinx", "", "", 37 * mib, false, "BSD-2-Clause",
     "Installed with Sorvane · English · works at once, offline"},
    {"whisper-tiny.en", "Whisper tiny.en", "whisper", WHISPER_GGML("tiny.en"),
     "c78c86eb1a8faa21b369bcd33207cc90d64ae9df", 75 * mib, false, "MIT", "English · fastest"},
    {"whisper-base.en", "Whisper base.en", "whisper", WHISPER_GGML("base.en"),
     "137c40403d78fd54d454da0f9bd998f78703390c", 142 * mib, false, "MIT", "English · fast and accurate"},
    {"whisper-small.en", "Whisper small.en", "whisper", WHISPER_GGML("small.en"),
     "db8a495a91d927739e50b3fc1cc4c6b8f6c2d022", 466 * mib, false, "MIT", "English · most accurate, slower"},
    {"whisper-base", "Whisper base", "whisper", WHISPER_GGML("base"), "465707469ff3a37a2b9b8d8f89f2f99de7299dac",
     142 * mib, true, "MIT", "99 languages · fast"},
    {"whisper-small", "Whisper small", "whisper", WHISPER_GGML("small"), "55356645c2b361a969dfd0ef2c5a50d530afd8d5",
     466 * mib, true, "MIT", "99 languages · accurate, slower"},
}};

#undef WHISPER_GGML

} // namespace

std::span<const SpeechModel> all() {
    return models;
}

const SpeechModel* find(std::string_view id) {
    for (const auto& model : models)
        if (model.id == id) return &model;
    return nullptr;
}

const SpeechModel& orDefault(std::string_view id) {
    if (const auto* model = find(id)) return *model;
    // Dereferenced without a check, so the table must keep an entry whose id equals defaultId.
    return *find(defaultId);
}

} // namespace sorvane::core::ModelCatalogue
