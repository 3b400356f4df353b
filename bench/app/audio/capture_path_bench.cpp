// Cost of one captured buffer on the capture thread: what the recorder's tap does with it (conversion
// to 16 kHz mono int16, peak and level, the peak lock, the two callbacks), driven through the recorder
// itself with an engine that hands buffers straight to the tap.
#include "app/audio/AudioRecorder.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

using sorvane::app::AudioRecorder;
namespace ipc = sorvane::ipc;
namespace platform = sorvane::platform;

namespace {

// Keeps the tap it is given and produces no audio itself: start() does nothing, so a buffer
// reaches the recorder only when the benchmark loop calls tap, on the benchmark's own thread.
struct DirectEngine : platform::CaptureEngine {
    ipc::AudioFormat format;
    Tap tap;
    explicit DirectEngine(ipc::AudioFormat f) : format(f) {}
    void setDevice(const std::string&) override {}
    ipc::AudioFormat inputFormat() override { return format; }
    void installTap(const ipc::AudioFormat&, std::uint32_t, Tap t) override { tap = std::move(t); }
    void removeTap() override { tap = nullptr; }
    void start() override {}
    void stop() override {}
    double outputSampleRate() const override { return format.sampleRate; }
    void setConfigurationChangeHandler(std::function<void()>) override {}
};

struct DirectSystem : platform::AudioSystem {
    ipc::AudioFormat format;
    // Not owned, and null until makeEngine has run. It points at the newest engine and is valid
    // only while the holder of the returned unique_ptr keeps that engine.
    DirectEngine* last = nullptr;
    explicit DirectSystem(ipc::AudioFormat f) : format(f) {}
    bool reachable() override { return true; }
    std::vector<platform::InputSource> sources() override {
        return {{1, "mic", "Mic", format.channels, false}};
    }
    // front() refers into a temporary vector, which lives until the returned optional has copied
    // the element.
    std::optional<platform::InputSource> defaultSource() override { return sources().front(); }
    std::unique_ptr<platform::CaptureEngine> makeEngine() override {
        auto e = std::make_unique<DirectEngine>(format);
        last = e.get();
        return e;
    }
};

void capturePath(benchmark::State& state) {
    const ipc::AudioFormat format{double(state.range(0)), std::uint32_t(state.range(1)),
                                  ipc::SampleType::float32};
    constexpr std::uint32_t frames = AudioRecorder::tapBufferFrames;
    auto system = std::make_shared<DirectSystem>(format);
    AudioRecorder recorder(system);
    std::size_t bytesOut = 0;
    float lastLevel = 0;
    recorder.startRecording(
        std::nullopt, [&](const ipc::Bytes& b) { bytesOut += b.size(); }, [&](float l) { lastLevel = l; },
        [] {});
    // Speech-like input: a few partials at a moderate level, 32 consecutive buffers played in a loop.
    constexpr std::size_t bufferCount = 32;
    // Filled before the timed loop, so the cost of the sines is not measured.
    std::vector<std::vector<float>> buffers(bufferCount,
                                            std::vector<float>(std::size_t(frames) * format.channels));
    // Runs on across buffers, so the phase is continuous from one to the next; only the wrap from
    // the last buffer to the first can jump.
    std::uint64_t t = 0;
    for (auto& buffer : buffers)
        for (std::uint32_t i = 0; i < frames; ++i, ++t) {
            // Dividing by the rate keeps the partials at 220 and 1800 Hz in each configuration.
            // Their sum stays within 0.25 of full scale.
            const double x = double(t) / format.sampleRate;
            const float v = float(0.2 * std::sin(2 * M_PI * 220 * x) + 0.05 * std::sin(2 * M_PI * 1800 * x));
            // Interleaved, the same value in each channel: with two channels, frame 3 fills
            // elements 6 and 7.
            for (std::uint32_t c = 0; c < format.channels; ++c)
                buffer[i * format.channels + c] = v;
        }
    std::size_t next = 0;
    for (auto _ : state) {
        system->last->tap(buffers[next].data(), frames);
        next = (next + 1) % bufferCount;
    }
    benchmark::DoNotOptimize(bytesOut);
    benchmark::DoNotOptimize(lastLevel);
    state.SetItemsProcessed(state.iterations());
    // The audio time one buffer covers, to hold the time per iteration against: 480 frames at 48
    // kHz would be 10 ms.
    state.counters["buffer_ms"] = 1000.0 * frames / format.sampleRate;
    // The callbacks refer to bytesOut and lastLevel, which are destroyed before recorder, so
    // recording stops while they still exist.
    recorder.stopRecording();
}
BENCHMARK(capturePath)
    ->ArgNames({"rate", "channels"})
    ->Args({48000, 2})
    ->Args({48000, 1})
    ->Args({44100, 1})
    ->Args({16000, 1});

void measureOnly(benchmark::State& state) {
    // One converted 48 kHz buffer: 683 samples at 16 kHz.
    std::vector<std::uint8_t> pcm(683 * 2);
    // The cast keeps the low eight bits, so the bytes vary: byte 7 is 259 - 256 = 3.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = std::uint8_t(i * 37);
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioRecorder::measure(pcm));
}
BENCHMARK(measureOnly);

} // namespace
