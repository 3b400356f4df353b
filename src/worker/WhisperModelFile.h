#pragma once
// Reads and checks a Whisper model file in whisper.cpp's ggml format before the engine is given it: the
// header, the mel filters, the vocabulary and every tensor's header and size must be what a Whisper
// model of a known size has, and the tensors must end exactly where the file does. whisper.cpp's own
// loader trusts the file (a tensor with more than four dimensions overruns its stack), so nothing
// reaches it unchecked. Also tells which kind of model a file or folder holds, by its contents.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorvane::worker {

// What a file's first bytes say it is.
enum class ModelFormat { ggmlWhisper, gguf, other };
ModelFormat formatOf(const std::filesystem::path& file);
// The same for the first bytes of a file already read.
ModelFormat formatOf(std::string_view firstBytes);

struct WhisperModelInfo {
    std::string size;       // "tiny", "base", "small", "medium" or "large"
    bool englishOnly = false;
    int audioLayers = 0;
    int audioState = 0;
    int mels = 0;
    int vocabulary = 0;     // tokens of the model (n_vocab)
    std::uint64_t fileBytes = 0;

    // "Whisper tiny.en", "Whisper base", …
    std::string displayName() const;
};

// The checked facts of a Whisper model file, or why it is not one the engine can load.
std::variant<WhisperModelInfo, std::string> inspectWhisperModel(const std::filesystem::path& file);
// The same over the file's bytes (for the fuzz target and the tests).
std::variant<WhisperModelInfo, std::string> inspectWhisperModelBytes(std::string_view bytes);

// The Whisper model file in a folder: the one regular file (not hidden) whose contents start like one;
// none when there is no such file.
std::optional<std::filesystem::path> findWhisperModel(const std::filesystem::path& folder);

} // namespace sorvane::worker
