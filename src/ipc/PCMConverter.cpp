/*
 * Turns interleaved audio of one fixed input format into 16 kHz mono 16-bit bytes. Each buffer is
 * mixed into mono_, resampled by soxr into resampled_ when the rates differ, and then rounded to
 * bytes. Both vectors are scratch space, but the soxr handle carries state between calls, so
 * buffers must arrive in stream order, with drain after the last one.
 */
#include "ipc/PCMConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <soxr.h>

namespace sorvane::ipc {

namespace {

constexpr std::uint32_t maxChannels = 64;

// Brings a sample to a scale where full range is -1 to 1: int16 16384 becomes 0.5 and -32768
// becomes -1. Float input passes unscaled and may lie outside that range until toInt16 clips it.
// The memcpy lets p have any alignment.
float sampleToFloat(const std::uint8_t* p, SampleType type) {
    switch (type) {
    case SampleType::float32: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case SampleType::int16: {
        std::int16_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v) * (1.0f / 32768.0f);
    }
    case SampleType::int32: {
        std::int32_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v) * (1.0f / 2147483648.0f);
    }
    }
    return 0;
}

std::size_t sampleBytes(SampleType type) {
    return type == SampleType::int16 ? 2 : 4;
}

// Mixes every frame's channels into one sample (their mean), so no channel is dropped.
template <SampleType type>
void downMix(const std::uint8_t* in, std::uint32_t frames, std::uint32_t channels, float* out) {
    const std::size_t stride = sampleBytes(type);
    if (channels == 1) {
        for (std::uint32_t f = 0; f < frames; ++f)
            out[f] = sampleToFloat(in + f * stride, type);
        return;
    }
    const float scale = 1.0f / static_cast<float>(channels);
    for (std::uint32_t f = 0; f < frames; ++f) {
        float sum = 0;
        // Widened to size_t before multiplying, so a large buffer's byte offset does not wrap at
        // 32 bits.
        const std::uint8_t* frame = in + std::size_t(f) * channels * stride;
        for (std::uint32_t c = 0; c < channels; ++c)
            sum += sampleToFloat(frame + c * stride, type);
        out[f] = sum * scale;
    }
}

// Float to signed 16-bit little-endian, rounded and clipped.
void toInt16(const float* in, std::size_t count, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        // Clipping has to come before the narrowing cast: an input of 1.0 scales to 32768, one
        // more than int16 holds, and is written as 32767.
        const float scaled = std::clamp(in[i] * 32768.0f, -32768.0f, 32767.0f);
        const auto v = static_cast<std::int16_t>(std::lrintf(scaled));
        // Writing the low byte first by hand fixes the output order whatever the host's is: -2
        // (0xFFFE) becomes FE FF.
        out[2 * i] = static_cast<std::uint8_t>(v);
        out[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
    }
}

} // namespace

// A frame is one sample for each channel, so stereo float32 takes 4 * 2 = 8 bytes.
std::size_t AudioFormat::bytesPerFrame() const {
    return sampleBytes(sampleType) * channels;
}

std::string AudioFormat::description() const {
    const char* type = sampleType == SampleType::float32 ? "float32"
                       : sampleType == SampleType::int16 ? "int16"
                                                         : "int32";
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", sampleRate);
    return std::string(rate) + " Hz, " + std::to_string(channels) + " ch, " + type;
}

ConverterError ConverterError::unsupported(const AudioFormat& format) {
    return ConverterError(Case::unsupported, "unsupported(" + format.description() + ")");
}

ConverterError ConverterError::conversionFailed(std::string platformError) {
    return ConverterError(Case::conversionFailed, "conversionFailed(" + platformError + ")");
}

// The streaming resampler; absent when input and target rates are equal.
struct PCMConverter::Resampler {
    // Owned by this struct and freed with it; the constructor sets it right after creating the
    // struct.
    soxr_t soxr = nullptr;
    ~Resampler() {
        if (soxr) soxr_delete(soxr);
    }
};

const AudioFormat& PCMConverter::targetFormat() {
    static const AudioFormat format{16000.0, 1, SampleType::int16};
    return format;
}

PCMConverter::PCMConverter(const AudioFormat& inputFormat)
    : input_(inputFormat), ratio_(targetFormat().sampleRate / inputFormat.sampleRate) {
    // ratio_ was already computed from the unchecked rate, but a zero or NaN rate throws here,
    // before the ratio can be used.
    if (!std::isfinite(input_.sampleRate) || input_.sampleRate < 1000 || input_.sampleRate > 1536000 ||
        input_.channels == 0 || input_.channels > maxChannels)
        throw ConverterError::unsupported(input_);
    // A null resampler_ is the sign for convert and drain that the rates match.
    if (input_.sampleRate == targetFormat().sampleRate) return;

    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1); // no worker threads on the capture thread
    soxr_error_t error = nullptr;
    // One channel is enough because convert mixes down before it resamples.
    soxr_t soxr =
        soxr_create(input_.sampleRate, targetFormat().sampleRate, 1, &error, &io, &quality, &runtime);
    if (error || !soxr) {
        if (soxr) soxr_delete(soxr);
        throw ConverterError::unsupported(input_);
    }
    resampler_ = std::make_unique<Resampler>();
    resampler_->soxr = soxr;
}

// Defined here because unique_ptr needs the complete Resampler type to delete it, and the header
// only declares it.
PCMConverter::~PCMConverter() = default;

Bytes PCMConverter::convert(const void* data, std::uint32_t frameCount) {
    if (frameCount == 0) return {};
    // The buffer only grows, so it may be longer than this call's input; frameCount, not
    // mono_.size(), says how much is valid.
    if (mono_.size() < frameCount) mono_.resize(frameCount);
    const auto* in = static_cast<const std::uint8_t*>(data);
    // Picks the template instance once per buffer, so the sample type is a compile-time constant
    // inside the mixing loops.
    switch (input_.sampleType) {
    case SampleType::float32:
        downMix<SampleType::float32>(in, frameCount, input_.channels, mono_.data());
        break;
    case SampleType::int16:
        downMix<SampleType::int16>(in, frameCount, input_.channels, mono_.data());
        break;
    case SampleType::int32:
        downMix<SampleType::int32>(in, frameCount, input_.channels, mono_.data());
        break;
    }

    if (!resampler_) {
        Bytes out(std::size_t(frameCount) * 2);
        toInt16(mono_.data(), frameCount, out.data());
        return out;
    }

    // Room for ratio × input plus headroom for the resampler's buffered history. The input is never
    // marked as ended, so the filter keeps its state for the next buffer.
    const std::size_t capacity = static_cast<std::size_t>(std::ceil(ratio_ * frameCount)) + 64;
    if (resampled_.size() < capacity) resampled_.resize(capacity);
    std::size_t produced = 0;
    std::size_t consumed = 0;
    // soxr may take only part of the input in a call, so the loop goes on from what it reports as
    // consumed and appends after what was already produced.
    while (consumed < frameCount) {
        if (resampled_.size() - produced < 64) resampled_.resize(resampled_.size() * 2);
        std::size_t idone = 0, odone = 0;
        const soxr_error_t error =
            soxr_process(resampler_->soxr, mono_.data() + consumed, frameCount - consumed, &idone,
                         resampled_.data() + produced, resampled_.size() - produced, &odone);
        if (error) throw ConverterError::conversionFailed(error);
        consumed += idone;
        produced += odone;
        if (idone == 0 && odone == 0) break; // nothing moves: keep what the resampler buffered
    }
    // Normal for short buffers early in a run, while the filter is still filling; their audio
    // comes out of a later call.
    if (produced == 0) return {};
    Bytes out(produced * 2);
    toInt16(resampled_.data(), produced, out.data());
    return out;
}

Bytes PCMConverter::drain() {
    if (!resampler_) return {};
    // No input marks the end of the stream: soxr hands out what its filter still holds, then nothing.
    std::size_t produced = 0;
    while (true) {
        // Keeping at least 256 samples free means that zero output can only stand for an empty
        // filter, not for a full buffer.
        if (resampled_.size() - produced < 256)
            resampled_.resize(std::max<std::size_t>(1024, resampled_.size() * 2));
        std::size_t odone = 0;
        const soxr_error_t error =
            soxr_process(resampler_->soxr, nullptr, 0, nullptr, resampled_.data() + produced,
                         resampled_.size() - produced, &odone);
        if (error) throw ConverterError::conversionFailed(error);
        produced += odone;
        if (odone == 0) break;
    }
    // soxr has been told that the stream ended, so it must be reset before convert can feed it a
    // new one.
    soxr_clear(resampler_->soxr);
    if (produced == 0) return {};
    Bytes out(produced * 2);
    toInt16(resampled_.data(), produced, out.data());
    return out;
}

} // namespace sorvane::ipc
