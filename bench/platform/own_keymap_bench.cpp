// The virtual keyboard's keymaps for a dictation: the time from a finished text to its pieces (each
// keymap written and compiled by xkbcommon) before the first key goes to the compositor.
#include "platform/wayland/OwnKeymap.h"

#include <benchmark/benchmark.h>

using namespace sorvane::platform;

namespace {

// args: characters of text, keys a piece may hold (247: the whole key range; fewer: more pieces)
void typingPieces(benchmark::State& state) {
    const QString sentence =
        QString::fromUtf8("Grüße aus Zürich — the quick brown fox jumps over the lazy dog 😀. ");
    QString text;
    while (text.size() < state.range(0))
        text += sentence;
    text.truncate(qsizetype(state.range(0)));
    for (auto _ : state) {
        auto pieces = wayland::OwnKeymap::typing(text, std::size_t(state.range(1)));
        benchmark::DoNotOptimize(pieces);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(typingPieces)->Args({40, 247})->Args({400, 247})->Args({400, 8})->Unit(benchmark::kMillisecond);

void chordKeymap(benchmark::State& state) {
    for (auto _ : state) {
        auto piece = wayland::OwnKeymap::chord(PasteChord::ctrlShiftV);
        benchmark::DoNotOptimize(piece);
    }
}
BENCHMARK(chordKeymap)->Unit(benchmark::kMillisecond);

} // namespace
