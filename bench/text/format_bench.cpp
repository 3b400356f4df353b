// Style::format on dictated transcripts of 10, 100 and 1,000 words: emoji, lists, casing and tone with
// the natural-language stand-ins the application uses.
#include "nlp/SorvaneNaturalLanguage.h"
#include "text/Style.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace sorvane::text;

namespace {

// Dictation-like sentences: greetings, names, weekdays, stray capitals, abbreviations, an emoji name.
const char* const sentences[] = {
    "hey, so I think we should Meet on Monday at the office.",
    "Great job on the launch, thumbs up emoji.",
    "Let's do 12 if that works for you?",
    "The Lord Of The Rings is on tonight and Paris is next.",
    "bring snacks, drinks etc. then we go.",
    "Maybe Anna can call the team about the budget tomorrow.",
};

// Collects words sentence by sentence, starting over after the last one, until the count is
// reached. With 10 words the text stops at "at" in the first sentence, so the emoji name in the
// second appears only in the longer runs.
icu::UnicodeString transcript(int words) {
    std::vector<std::string> all;
    for (int s = 0; static_cast<int>(all.size()) < words; ++s) {
        std::istringstream in(sentences[s % std::size(sentences)]);
        // The word is read before the size is tested, so one word may be read and dropped when the
        // list is already full.
        for (std::string w; in >> w && static_cast<int>(all.size()) < words;)
            all.push_back(w);
    }
    std::string text;
    for (const auto& w : all)
        text += (text.empty() ? "" : " ") + w;
    return icu::UnicodeString::fromUTF8(text);
}

const NaturalLanguage& language() {
    // The lexicons load on first use; load them before anything is timed.
    static const auto nl = [] {
        auto instance = sorvane::nlp::makeNaturalLanguage();
        const icu::UnicodeString warmUp(u"We should meet Anna in Paris tomorrow");
        instance->bestLanguage(warmUp);
        instance->dominantLanguage(warmUp);
        // Each scheme gets its own tagger and is also asked for one answer, so that anything put
        // off until the first lookup happens here as well.
        instance->tagger(warmUp, TagScheme::lexicalClass)->lexicalClass(0);
        instance->tagger(warmUp, TagScheme::nameType)->nameType(0);
        return instance;
    }();
    return *nl;
}

// Switches on lists and emoji and sets the tone; other options keep their defaults.
StyleOptions everything(Tone tone) {
    StyleOptions options;
    options.formatLists = true;
    options.emoji = true;
    options.tone = tone;
    return options;
}

// args: words, tone
void formatEnglish(benchmark::State& state) {
    const icu::UnicodeString text = transcript(static_cast<int>(state.range(0)));
    // Benchmark arguments are integers, so the tone is cast to int at registration and back here.
    const StyleOptions options = everything(static_cast<Tone>(state.range(1)));
    const KeepCasing keep{icu::UnicodeString(u"Sorvane")};
    const NaturalLanguage& nl = language();
    for (auto _ : state)
        benchmark::DoNotOptimize(Style::format(text, options, StyleLanguage::en, keep, nl));
    state.SetComplexityN(state.range(0));
    // Items are words, so the reported rate is words per second.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}

// No detected language: three emoji passes and the German-or-English decision.
void formatNoLanguage(benchmark::State& state) {
    const icu::UnicodeString text = transcript(static_cast<int>(state.range(0)));
    const StyleOptions options = everything(Tone::casual);
    // Fetched before the loop: the first call does the loading, whichever benchmark makes it.
    const NaturalLanguage& nl = language();
    for (auto _ : state)
        benchmark::DoNotOptimize(Style::format(text, options, std::nullopt, {}, nl));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}

} // namespace

// Three lengths times two tones give six runs. They have no complexity fit, as one fit would mix
// the timings of both tones.
BENCHMARK(formatEnglish)
    ->ArgsProduct({{10, 100, 1000}, {int(Tone::formal), int(Tone::veryCasual)}})
    ->Unit(benchmark::kMicrosecond);
// The casual tone is registered on its own so that its linear fit rests on text length alone.
BENCHMARK(formatEnglish)
    ->ArgsProduct({{10, 100, 1000}, {int(Tone::casual)}})
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(formatNoLanguage)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
