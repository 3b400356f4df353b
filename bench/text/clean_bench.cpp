// Style::clean on dictated transcripts of 10, 100 and 1,000 words with hesitations, stutters and
// self-corrections mixed in, as a speaker would produce them.

#include "text/Style.h"
#include "text/Tokens.h"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>

using namespace sorvane::text;

namespace {

// A transcript of exactly `words` words cycling through dictated phrases.
icu::UnicodeString transcript(int words) {
    // The loop below wraps at 8, so that number has to change along with this list.
    static const char* phrases[] = {
        "Um, so we could meet on Monday, no wait, Tuesday at the office.",
        "I think the the report is, uh, almost done.",
        "It was, like, really really good and we should keep going.",
        "Send it at 5, no, at 6 so everyone can join.",
        "Well, you know, the numbers look fine for March.",
        "Please book the room. Scratch that. Please book the big room.",
        "We fly to Berlin in May, no, June with the whole team.",
        "Café prices went up by 20 percent last year, hmm, I guess.",
    };
    std::ostringstream out;
    int count = 0;
    // Words are counted across phrases and the last phrase is cut where the count is reached. For
    // 10 words the text ends at "Tuesday" in the first phrase, so the shortest run sees one
    // self-correction and none of the later phrases.
    for (int p = 0; count < words; p = (p + 1) % 8) {
        std::istringstream phrase(phrases[p]);
        std::string word;
        // The count is tested before the next word is read, so the text never goes over the
        // requested length.
        while (count < words && phrase >> word) {
            if (count) out << ' ';
            out << word;
            ++count;
        }
    }
    return icu::UnicodeString::fromUTF8(out.str());
}

void BM_CleanEnglish(benchmark::State& state) {
    const icu::UnicodeString text = transcript(static_cast<int>(state.range(0)));
    // The values are positional: four switches, all on, then the tone. A change in the member
    // order of StyleOptions would silently alter what is measured.
    const StyleOptions options{true, true, true, true, Tone::casual};
    for (auto _ : state)
        benchmark::DoNotOptimize(Style::clean(text, options, StyleLanguage::en));
    state.SetComplexityN(state.range(0));
    state.counters["words"] = static_cast<double>(state.range(0));
}
// The linear fit is made over the three sizes, using the word count given to SetComplexityN.
BENCHMARK(BM_CleanEnglish)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

// Same text and options as BM_CleanEnglish, but with no language given, so the gap between the two
// is the effect of the language argument.
void BM_CleanNoLanguage(benchmark::State& state) {
    const icu::UnicodeString text = transcript(static_cast<int>(state.range(0)));
    const StyleOptions options{true, true, true, true, Tone::casual};
    for (auto _ : state)
        benchmark::DoNotOptimize(Style::clean(text, options, std::nullopt));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CleanNoLanguage)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

void BM_SaysNothing(benchmark::State& state) {
    const icu::UnicodeString text = transcript(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Style::saysNothing(text));
}
BENCHMARK(BM_SaysNothing)->Arg(100);

} // namespace

namespace {

// Text where most characters need full grapheme segmentation: Devanagari with spacing marks and
// viramas, and emoji with skin-tone modifiers.
icu::UnicodeString nonLatin(int words) {
    // The last piece writes each accented letter as e plus a combining mark, two code points that
    // form one visible character. The index below wraps at 7, the length of this list.
    static const char* pieces[] = {"नमस्ते",  "क्षत्रिय",         "👍🏽", "किताबें", "👨‍👩‍👧",
                                   "हिन्दी", "e\u0301te\u0301"};
    std::string out;
    for (int i = 0; i < words; ++i) {
        if (i) out += ' ';
        out += pieces[i % 7];
    }
    return icu::UnicodeString::fromUTF8(out);
}

// The argument counts pieces, not characters. The text is built before the loop, so only splitting
// is timed.
void BM_SplitNonLatin(benchmark::State& state) {
    const icu::UnicodeString text = nonLatin(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokens::split(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitNonLatin)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

} // namespace
