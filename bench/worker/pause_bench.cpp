// The Whisper recogniser's look for a pause after each 20 ms piece of audio that arrives while the user
// speaks, over a window that grows to N seconds without a pause: measuring the whole buffer again at
// every look, and measuring only the new frames (FrameLevels). Items per second are looks.
#include "worker/FrameLevels.h"
#include "worker/WhisperRecognizer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

using sorvane::worker::FrameLevels;
using sorvane::worker::WhisperRecognizer;

namespace {

constexpr std::size_t piece = 320; // 20 ms, as the application sends the audio

std::vector<float> speechWithoutPause(std::size_t samples) {
    std::vector<float> audio(samples);
    for (std::size_t i = 0; i < samples; ++i)
        audio[i] = 0.3f * float(std::sin(double(i) * 0.05) * (1.0 + 0.5 * std::sin(double(i) * 0.0007)));
    return audio;
}

void BM_PauseLooksMeasuringTheWholeBuffer(benchmark::State& state) {
    const auto audio = speechWithoutPause(std::size_t(state.range(0)) * WhisperRecognizer::sampleRate);
    const std::span<const float> all(audio);
    for (auto _ : state)
        for (std::size_t held = piece; held <= all.size(); held += piece)
            benchmark::DoNotOptimize(WhisperRecognizer::pauseCut(all.first(held)));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(audio.size() / piece));
}

void BM_PauseLooksMeasuringNewFrames(benchmark::State& state) {
    const auto audio = speechWithoutPause(std::size_t(state.range(0)) * WhisperRecognizer::sampleRate);
    const std::span<const float> all(audio);
    for (auto _ : state) {
        FrameLevels levels;
        for (std::size_t held = piece; held <= all.size(); held += piece) {
            levels.update(all.first(held));
            benchmark::DoNotOptimize(WhisperRecognizer::pauseCutInLevels(levels.levels()));
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(audio.size() / piece));
}

} // namespace

BENCHMARK(BM_PauseLooksMeasuringTheWholeBuffer)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PauseLooksMeasuringNewFrames)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
