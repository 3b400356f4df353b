// Recogniser and tagger calls on 10- and 100-word dictation-like texts.

#include "nlp/SorvaneNaturalLanguage.h"
#include "nlp/Text.h"
#include "text/Utf8.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sorvane;

// Times language recognition, tagging and word lookup on one shared natural-language object.
// loaded() builds and warms that object on its first call, which each benchmark makes before its
// timed loop. The benchmark argument 0, 1 or 2 picks the English, German or French sentence, and
// the four tagger benchmarks differ only in the text and scheme they hand to tagAll.
const char* const tenWords[] = {
    "can you send me the report before lunch tomorrow please",
    "ich finde die idee gut aber wir sollten morgen reden",
    "on va partir demain matin avec les enfants et le chien",
};

// Repeats the chosen sentence ten times with a blank between copies; the test on i keeps a blank
// off the front.
icu::UnicodeString hundredWords(int which) {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += std::string(i ? " " : "") + tenWords[which];
    return sorvane::text::Utf8::decode(text);
}

const nlp::SorvaneNaturalLanguage& loaded() {
    // A function-local static is initialised once, so the warm-up tagger is built a single time
    // and what it loads stays out of the measurements.
    static auto nl = [] {
        auto shared = nlp::makeNaturalLanguage();
        (void)shared->tagger(icu::UnicodeString(u"warm up"), text::TagScheme::lexicalClass);
        return shared;
    }();
    return *nl;
}

void BM_bestLanguage10(benchmark::State& state) {
    const auto& nl = loaded();
    const icu::UnicodeString text = sorvane::text::Utf8::decode(tenWords[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(nl.bestLanguage(text));
}
BENCHMARK(BM_bestLanguage10)->DenseRange(0, 2);

void BM_bestLanguage100(benchmark::State& state) {
    const auto& nl = loaded();
    const icu::UnicodeString text = hundredWords(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nl.bestLanguage(text));
}
BENCHMARK(BM_bestLanguage100)->DenseRange(0, 2);

// Word splitting happens before the loop, but the tagger is rebuilt in every iteration. The time
// is therefore that of one construction plus one lookup per word.
void tagAll(benchmark::State& state, const icu::UnicodeString& text, text::TagScheme scheme) {
    const auto& nl = loaded();
    const auto words = nlp::splitWords(text);
    for (auto _ : state) {
        auto tagger = nl.tagger(text, scheme);
        for (const auto& w : words) {
            // The lookup has to match the scheme the tagger was built with.
            if (scheme == text::TagScheme::lexicalClass)
                benchmark::DoNotOptimize(tagger->lexicalClass(w.start));
            else
                benchmark::DoNotOptimize(tagger->nameType(w.start));
        }
    }
}

void BM_lexicalClass10(benchmark::State& state) {
    tagAll(state, sorvane::text::Utf8::decode(tenWords[state.range(0)]), text::TagScheme::lexicalClass);
}
BENCHMARK(BM_lexicalClass10)->DenseRange(0, 2);

void BM_lexicalClass100(benchmark::State& state) {
    tagAll(state, hundredWords(int(state.range(0))), text::TagScheme::lexicalClass);
}
BENCHMARK(BM_lexicalClass100)->DenseRange(0, 2);

void BM_nameType10(benchmark::State& state) {
    tagAll(state, sorvane::text::Utf8::decode(tenWords[state.range(0)]), text::TagScheme::nameType);
}
BENCHMARK(BM_nameType10)->DenseRange(0, 2);

void BM_nameType100(benchmark::State& state) {
    tagAll(state, hundredWords(int(state.range(0))), text::TagScheme::nameType);
}
BENCHMARK(BM_nameType100)->DenseRange(0, 2);

void BM_isKnownWord(benchmark::State& state) {
    const auto& nl = loaded();
    const icu::UnicodeString word(u"Kubernetes");
    for (auto _ : state)
        benchmark::DoNotOptimize(nl.isKnownWord(word));
}
BENCHMARK(BM_isKnownWord);

} // namespace
