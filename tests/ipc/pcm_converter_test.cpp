#include "ipc/PCMConverter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace sorvane::ipc;

namespace {

std::vector<std::int16_t> samples(const Bytes& b) {
    std::vector<std::int16_t> out(b.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    return out;
}

// Interleaved float frames; channel c carries amplitude[c] × sin(2π f t).
std::vector<float> tone(double rate, double hz, std::size_t frames, std::vector<float> amplitude,
                        std::size_t offset = 0) {
    const std::size_t channels = amplitude.size();
    std::vector<float> out(frames * channels);
    for (std::size_t f = 0; f < frames; ++f) {
        const double v = std::sin(2 * std::numbers::pi * hz * double(f + offset) / rate);
        for (std::size_t c = 0; c < channels; ++c)
            out[f * channels + c] = amplitude[c] * float(v);
    }
    return out;
}

double rms(const std::vector<std::int16_t>& s, std::size_t from = 0) {
    double sum = 0;
    for (std::size_t i = from; i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(s.size() - from)) / 32768.0;
}

// Convert a stream in buffers of `buffer` frames and return every output sample.
std::vector<std::int16_t> convertInBuffers(PCMConverter& converter, const std::vector<float>& stream,
                                           std::size_t buffer) {
    const std::size_t channels = converter.inputFormat().channels;
    const std::size_t frames = stream.size() / channels;
    std::vector<std::int16_t> out;
    for (std::size_t at = 0; at < frames; at += buffer) {
        const auto n = static_cast<std::uint32_t>(std::min(buffer, frames - at));
        const auto bytes = converter.convert(stream.data() + at * channels, n);
        const auto s = samples(bytes);
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

} // namespace

TEST(PCMConverter, TargetIs16kMonoInt16) {
    EXPECT_EQ(PCMConverter::targetFormat(), (AudioFormat{16000, 1, SampleType::int16}));
}

TEST(PCMConverter, RejectsFormatsNoResamplerTakes) {
    for (const AudioFormat& f :
         {AudioFormat{48000, 0, SampleType::float32}, AudioFormat{0, 2, SampleType::float32},
          AudioFormat{NAN, 1, SampleType::int16}, AudioFormat{48000, 1000, SampleType::int32}}) {
        try {
            PCMConverter c(f);
            ADD_FAILURE() << f.description() << " accepted";
        } catch (const ConverterError& e) {
            EXPECT_EQ(e.which(), ConverterError::Case::unsupported);
        }
    }
}

TEST(PCMConverter, SameRateMonoFloatGivesOneSamplePerInput) {
    PCMConverter c({16000, 1, SampleType::float32});
    EXPECT_EQ(c.ratio(), 1.0);
    const std::vector<float> in{0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f};
    EXPECT_EQ(samples(c.convert(in.data(), 6)),
              (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32768, 32767}));
    EXPECT_TRUE(c.convert(in.data(), 0).empty());
}

TEST(PCMConverter, IntegerInputsAreScaled) {
    PCMConverter c16({16000, 2, SampleType::int16});
    const std::int16_t in16[] = {1000, 3000, -32768, -32768};
    EXPECT_EQ(samples(c16.convert(in16, 2)), (std::vector<std::int16_t>{2000, -32768}));
    PCMConverter c32({16000, 1, SampleType::int32});
    const std::int32_t in32[] = {1 << 30, -(1 << 30)};
    EXPECT_EQ(samples(c32.convert(in32, 2)), (std::vector<std::int16_t>{16384, -16384}));
}

TEST(PCMConverter, ResamplesA48kBufferToAboutAThirdAndEvensOutOverARecording) {
    PCMConverter c({48000, 2, SampleType::float32});
    EXPECT_DOUBLE_EQ(c.ratio(), 1.0 / 3.0);
    const std::size_t buffers = 200;
    const auto in = tone(48000, 440, 2048 * buffers, {0.5f, 0.5f});
    const auto out = convertInBuffers(c, in, 2048);
    // The resampler holds back at most its filter delay; everything else comes out.
    const double expected = 2048.0 * buffers / 3.0;
    EXPECT_LE(double(out.size()), expected + 1);
    EXPECT_GE(double(out.size()), expected - 1000);
}

TEST(PCMConverter, DownMixesEveryChannelInsteadOfTakingTheFirst) {
    // Silence on the left and a tone on the right: taking the left channel would give silence.
    PCMConverter c({48000, 2, SampleType::float32});
    const auto out = convertInBuffers(c, tone(48000, 440, 48000, {0.0f, 0.8f}), 2048);
    EXPECT_NEAR(rms(out, 2000), 0.4 / std::sqrt(2.0), 0.01);

    // Opposite phases cancel in the mix.
    PCMConverter cancel({48000, 2, SampleType::float32});
    EXPECT_LT(rms(convertInBuffers(cancel, tone(48000, 440, 48000, {0.8f, -0.8f}), 2048)), 0.001);
}

TEST(PCMConverter, KeepsHistoryBetweenBuffersSoChunkingDoesNotChangeTheSignal) {
    const auto in = tone(44100, 1000, 44100, {0.5f});
    PCMConverter whole({44100, 1, SampleType::float32});
    PCMConverter chunked({44100, 1, SampleType::float32});
    const auto a = convertInBuffers(whole, in, in.size());
    const auto b = convertInBuffers(chunked, in, 441);
    const std::size_t n = std::min(a.size(), b.size());
    ASSERT_GT(n, 15000u);
    int worst = 0;
    for (std::size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    EXPECT_LE(worst, 1) << "buffer joins differ from one continuous conversion";
}

TEST(PCMConverter, KeepsTheFrequencyOfATone) {
    PCMConverter c({48000, 1, SampleType::float32});
    const auto out = convertInBuffers(c, tone(48000, 1000, 48000 * 2, {0.5f}), 2048);
    // Count rising zero crossings over one second of steady output: a 1 kHz tone has 1000.
    int crossings = 0;
    for (std::size_t i = 8001; i < 24000; ++i)
        crossings += out[i - 1] < 0 && out[i] >= 0;
    EXPECT_NEAR(crossings, 1000, 2);
    EXPECT_NEAR(rms(out, 8000), 0.5 / std::sqrt(2.0), 0.01);
}

// The end of a recording: what the resampler holds back comes out when the run is drained, so the last
// 50 ms of speech reach the worker, and nothing of one run leaks into the next.
TEST(PCMConverter, DrainingHandsOutTheLastMillisecondsAndStartsAfresh) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        PCMConverter c({rate, 1, SampleType::float32});
        // Silence, then a loud tone in the last 50 ms.
        const auto tailFrames = static_cast<std::size_t>(rate * 0.05);
        std::vector<float> in(static_cast<std::size_t>(rate * 0.5), 0.0f);
        const auto loud = tone(rate, 1000, tailFrames, {0.8f});
        in.insert(in.end(), loud.begin(), loud.end());

        auto out = convertInBuffers(c, in, 2048);
        const auto drained = samples(c.drain());
        out.insert(out.end(), drained.begin(), drained.end());
        const double expected = double(in.size()) * 16000.0 / rate;
        EXPECT_NEAR(double(out.size()), expected, 2.0) << rate;
        // The whole tone is there: the last 50 ms (800 samples) carry its energy.
        const std::vector<std::int16_t> tail(out.end() - 800, out.end() - 16);
        EXPECT_GT(rms(tail), 0.5) << rate;

        // A new run after draining starts from silence, without the old tone's history.
        const std::vector<float> quiet(static_cast<std::size_t>(rate * 0.1), 0.0f);
        auto next = convertInBuffers(c, quiet, 2048);
        const auto rest = samples(c.drain());
        next.insert(next.end(), rest.begin(), rest.end());
        EXPECT_NEAR(double(next.size()), 1600.0, 2.0) << rate;
        EXPECT_LT(rms(next), 1e-4) << rate;
    }
}
