/*
 * Decodes a sound file with libsndfile and hands it over as interleaved floats: onFormat once,
 * then onPiece until all frames are read; failures are thrown as std::runtime_error.
 */
#include "platform/AudioFile.h"

#include <memory>
#include <sndfile.h>
#include <stdexcept>
#include <vector>

namespace sorvane::platform {

void readAudioFile(const std::filesystem::path& file,
                   const std::function<void(const ipc::AudioFormat&)>& onFormat,
                   const std::function<void(const float* frames, std::uint32_t count)>& onPiece) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> sound(sf_open(file.c_str(), SFM_READ, &info), sf_close);
    // Without a handle, sf_strerror() tells why the last open failed.
    if (!sound) throw std::runtime_error(sf_strerror(nullptr));
    if (info.channels <= 0 || info.samplerate <= 0) throw std::runtime_error("the file holds no audio");
    onFormat({double(info.samplerate), std::uint32_t(info.channels), ipc::SampleType::float32});

    constexpr sf_count_t framesPerRead = 4096;
    std::vector<float> buffer(static_cast<std::size_t>(framesPerRead * info.channels));
    // A file of 10000 frames arrives as 4096, 4096 and 1808. The buffer is reused, so onPiece must
    // copy what it keeps.
    for (sf_count_t position = 0; position < info.frames;) {
        const sf_count_t got = sf_readf_float(sound.get(), buffer.data(), framesPerRead);
        if (got <= 0) {
            const int error = sf_error(sound.get());
            throw std::runtime_error(error ? sf_error_number(error) : "the file ends early");
        }
        position += got;
        onPiece(buffer.data(), static_cast<std::uint32_t>(got));
    }
}

} // namespace sorvane::platform
