#pragma once
// Reading audio files of any format libsndfile knows (WAV, AIFF, FLAC, Ogg …).

#include "ipc/PCMConverter.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace sorvane::platform {

// Reads the file in pieces of interleaved float frames: onFormat once with the file's format, then
// onPiece for each piece in order. Throws std::runtime_error with the reason when the file cannot be
// opened, holds no audio or ends early.
void readAudioFile(const std::filesystem::path& file,
                   const std::function<void(const ipc::AudioFormat&)>& onFormat,
                   const std::function<void(const float* frames, std::uint32_t count)>& onPiece);

} // namespace sorvane::platform
