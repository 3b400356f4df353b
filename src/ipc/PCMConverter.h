#pragma once
// Converts captured audio buffers to the worker's format: 16 kHz, mono, signed 16-bit little-endian.
// One converter serves one capture run; the resampler keeps its history between buffers, so consecutive
// buffers join without clicks, and holds back the last few milliseconds it was given until the run is
// drained at its end.

#include "ipc/Framing.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace sorvane::ipc {

enum class SampleType { float32, int16, int32 };

// An interleaved PCM format in native byte order.
struct AudioFormat {
    double sampleRate = 0;
    std::uint32_t channels = 0;
    SampleType sampleType = SampleType::float32;
    bool operator==(const AudioFormat&) const = default;
    std::size_t bytesPerFrame() const;
    // "48000 Hz, 2 ch, float32".
    std::string description() const;
};

class ConverterError : public std::exception {
public:
    enum class Case { unsupported, conversionFailed };
    static ConverterError unsupported(const AudioFormat& format);
    static ConverterError conversionFailed(std::string platformError);
    Case which() const { return case_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    ConverterError(Case c, std::string text) : case_(c), text_(std::move(text)) {}
    Case case_;
    std::string text_;
};

class PCMConverter {
public:
    // 16,000 Hz, 1 channel, int16.
    static const AudioFormat& targetFormat();

    // Throws ConverterError::unsupported for a format no resampler can be built for.
    explicit PCMConverter(const AudioFormat& inputFormat);
    ~PCMConverter();
    PCMConverter(const PCMConverter&) = delete;
    PCMConverter& operator=(const PCMConverter&) = delete;

    const AudioFormat& inputFormat() const { return input_; }
    // Target rate ÷ input rate.
    double ratio() const { return ratio_; }

    // Converts one buffer of frameCount interleaved frames in inputFormat; the result may be empty.
    // Throws ConverterError::conversionFailed. Never called concurrently on one converter.
    Bytes convert(const void* data, std::uint32_t frameCount);
    // Ends the run: the audio the resampler still holds (about 30 ms at 48 kHz), converted. The converter
    // then starts afresh, so nothing of this run reaches the next. Throws ConverterError::conversionFailed.
    Bytes drain();

private:
    struct Resampler;
    AudioFormat input_;
    double ratio_;
    std::unique_ptr<Resampler> resampler_;
    std::vector<float> mono_;      // down-mixed input, reused between calls
    std::vector<float> resampled_; // resampler output, reused between calls
};

} // namespace sorvane::ipc
