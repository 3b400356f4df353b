// The capture path's conversion cost: 48 kHz stereo float in 2,048-frame buffers to 16 kHz mono int16.
// The "xRealTime" counter is seconds of audio converted per second of one core.
#include "ipc/PCMConverter.h"

#include <benchmark/benchmark.h>
#include <cmath>

using namespace sorvane::ipc;

namespace {

void convert48kStereo(benchmark::State& state) {
    const std::uint32_t frames = 2048;
    std::vector<float> buffer(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        buffer[2 * i] = buffer[2 * i + 1] = 0.3f * std::sin(0.05f * float(i));
    PCMConverter converter({48000, 2, SampleType::float32});
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.convert(buffer.data(), frames));
    state.counters["xRealTime"] =
        benchmark::Counter(double(state.iterations()) * frames / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(convert48kStereo);

} // namespace
