// Tokens::split on dictations of 10, 100 and 1,000 words that hold web and e-mail addresses, paths and
// numbers among ordinary words, and on runs that almost make an address at every word start (the worst
// case of the atom recognition, which each word start tries).

#include "text/Tokens.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace sorvane::text;

namespace {

icu::UnicodeString repeated(const char* const* pieces, int count, int words) {
    std::string out;
    for (int i = 0; i < words; ++i) {
        if (i) out += ' ';
        out += pieces[i % count];
    }
    return icu::UnicodeString::fromUTF8(out);
}

void BM_SplitPlainWords(benchmark::State& state) {
    static const char* words[] = {"so", "we", "could", "meet", "on", "Monday,", "no", "wait,", "Tuesday."};
    const icu::UnicodeString text = repeated(words, 9, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokens::split(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitPlainWords)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

void BM_SplitAtoms(benchmark::State& state) {
    static const char* words[] = {"see",  "https://example.com/docs?id=5.",
                                  "or",   "write",
                                  "to",   "info.email@example.com",
                                  "it",   "costs",
                                  "3,50", "euro",
                                  "at",   "5:30,",
                                  "in",   "~/notes.txt",
                                  "e.g."};
    const icu::UnicodeString text = repeated(words, 15, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokens::split(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitAtoms)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

// One run without blanks of range(0) near-misses: "a.a.a…" is no host, "a/a/a…" no path.
void BM_SplitNearMisses(benchmark::State& state) {
    std::string run;
    for (int i = 0; i < state.range(0); ++i)
        run += 2 * i < state.range(0) ? "a." : "a/";
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(run);
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokens::split(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitNearMisses)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

} // namespace
