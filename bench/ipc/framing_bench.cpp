// Frame decoding and encoding throughput on audio streams as the worker host sees them.
#include "ipc/Framing.h"
#include "ipc/Messages.h"

#include <benchmark/benchmark.h>

using namespace sorvane::ipc;

namespace {

// Measures frame throughput in both directions. audioStream builds the input once, outside the
// timed loop, and decodeStream feeds it chunk by chunk to a fresh FrameDecoder in every iteration.
// The two encoders wrap one message per iteration, and decodeTranscript parses a JSON body on its
// own, with no frame around it.
Bytes audioStream(std::size_t frameBytes, std::size_t totalBytes) {
    Bytes stream;
    const Bytes payload(frameBytes, 0x5A);
    // Only whole frames are appended, so the stream can end up to one frame past totalBytes.
    while (stream.size() < totalBytes)
        Framing::encodeInto(stream, FrameKind::audio, payload);
    return stream;
}

// args: payload bytes per frame, chunk bytes per push
void decodeStream(benchmark::State& state) {
    const Bytes stream = audioStream(std::size_t(state.range(0)), 8 << 20);
    const std::size_t chunk = std::size_t(state.range(1));
    for (auto _ : state) {
        FrameDecoder decoder;
        std::size_t frames = 0;
        // Chunks ignore frame borders: with 3200-byte payloads and 4096-byte chunks the second
        // frame is split over two pushes, so the decoder has to carry a remainder.
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            frames += decoder.push(std::span(stream.data() + at, std::min(chunk, stream.size() - at))).size();
        benchmark::DoNotOptimize(frames);
    }
    // Counts the encoded stream, framing included, while encodeAudioFrame counts payload bytes
    // alone.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(decodeStream)
    ->ArgNames({"frame", "chunk"})
    ->Args({3200, 4096})
    ->Args({3200, 65536})
    ->Args({1364, 4096})
    ->Args({1364, 65536});

void encodeAudioFrame(benchmark::State& state) {
    const Bytes payload(std::size_t(state.range(0)), 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(Framing::encode(FrameKind::audio, payload));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(encodeAudioFrame)->Arg(1364)->Arg(3200);

void encodeCommand(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(AppMessages::frame(AppMessage::dictationStop));
}
BENCHMARK(encodeCommand);

void decodeTranscript(benchmark::State& state) {
    const std::string json =
        R"({"type":"transcript.final","text":"So the plan is to meet tomorrow at five. Then we go for dinner","softBreaks":[41]})";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(json.data()), json.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(WorkerMessage::decode(bytes));
}
BENCHMARK(decodeTranscript);

} // namespace
