// The whole finishing pipeline through the library — rejoin, normalise, language, dictionary with
// learned corrections, clean, dictionary and snippets, format — with 50 dictionary entries, 20
// snippets and 100 learned corrections, on transcripts of 10, 100 and 1,000 words; and learning the
// fixes of a 300-word field edit.
#include "core/rules/CompiledRules.h"
#include "core/rules/Corrections.h"
#include "core/rules/Finishing.h"
#include "nlp/SorvaneNaturalLanguage.h"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::core;
using namespace sorvane::text;

namespace {

const char* const sentences[] = {
    "um so I think we should deploy the cooper netties cluster on Monday at the office.",
    "uh the graph ana dashboard shows my address and the build is green.",
    "let's meet at 5pm no 6pm with jon and anna about the post gress migration.",
    "hey can you send the report to my email please, thanks.",
    "the the budget for next quarter is fine I mean mostly fine.",
    "Maybe we can call the team about the roadmap tomorrow morning.",
};

std::string words(int count) {
    std::vector<std::string> all;
    for (int s = 0; static_cast<int>(all.size()) < count; ++s) {
        std::istringstream in(sentences[s % std::size(sentences)]);
        for (std::string w; in >> w && static_cast<int>(all.size()) < count;)
            all.push_back(w);
    }
    std::string text;
    for (const auto& w : all)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

// 50 dictionary entries, 20 snippets and 100 learned corrections.
struct UserRules {
    TextRules rules;
    LearnedCorrections learned;
};

UserRules userRules() {
    UserRules u;
    u.rules.dictionary.push_back({Uuid::random(), "Kubernetes", {"cooper netties"}});
    u.rules.dictionary.push_back({Uuid::random(), "Grafana", {"graph ana"}});
    u.rules.dictionary.push_back({Uuid::random(), "PostgreSQL", {"post gress", "postgres"}});
    while (u.rules.dictionary.size() < 50) {
        const auto n = std::to_string(u.rules.dictionary.size());
        u.rules.dictionary.push_back({Uuid::random(), "Term" + n, {"term number " + n, "turm " + n}});
    }
    u.rules.snippets.push_back({Uuid::random(), "my address", "12 Harbour Road"});
    u.rules.snippets.push_back({Uuid::random(), "my email", "anna@example.com"});
    while (u.rules.snippets.size() < 20) {
        const auto n = std::to_string(u.rules.snippets.size());
        u.rules.snippets.push_back({Uuid::random(), "snippet cue " + n, "Expansion number " + n + "."});
    }
    u.learned.record({"jon", "Jon"}, LearnedCorrections::Source::otherApp, Date::now());
    for (int i = 1; i < 100; ++i)
        u.learned.record({"heard words " + std::to_string(i), "Written" + std::to_string(i)},
                         LearnedCorrections::Source::otherApp, Date::now());
    return u;
}

core::Finishing::Settings settings() {
    core::Finishing::Settings s;
    s.options = core::Finishing::defaultOptions();
    return s;
}

const NaturalLanguage& language() {
    // The lexicons load on first use; load them before anything is timed.
    static const auto nl = [] {
        auto instance = nlp::makeNaturalLanguage();
        const icu::UnicodeString warmUp(u"We should meet Anna in Paris tomorrow");
        instance->bestLanguage(warmUp);
        instance->dominantLanguage(warmUp);
        instance->tagger(warmUp, TagScheme::lexicalClass)->lexicalClass(0);
        instance->tagger(warmUp, TagScheme::nameType)->nameType(0);
        instance->isKnownWord(warmUp);
        return instance;
    }();
    return *nl;
}

// Per transcript, with the rules compiled once beforehand (as the stores hold them). The 1-word case shows
// the fixed cost of a call.
void BM_Pipeline(benchmark::State& state) {
    const auto& nl = language();
    const core::Finishing::Settings s = settings();
    const UserRules u = userRules();
    const CompiledRules rules(u.rules, u.learned);
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(words(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(core::Finishing::run(text, s, rules, nl).text);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Pipeline)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// The user's rules alone (both dictionary passes and the snippets), to tell their share of the pipeline.
void BM_RulesOnly(benchmark::State& state) {
    const UserRules u = userRules();
    const CompiledRules rules(u.rules, u.learned);
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(words(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(rules.apply(rules.applyDictionary(text)));
}
BENCHMARK(BM_RulesOnly)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Compiling the rules: paid once per change of the dictionary, snippets or learned corrections.
void BM_CompileRules(benchmark::State& state) {
    const UserRules u = userRules();
    for (auto _ : state)
        benchmark::DoNotOptimize(CompiledRules(u.rules, u.learned));
}
BENCHMARK(BM_CompileRules)->Unit(benchmark::kMicrosecond);

void BM_CorrectionsFixes300Words(benchmark::State& state) {
    const auto& nl = language();
    const std::string inserted = words(300);
    std::string edited = inserted;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"cooper netties", "Kubernetes"}, {"graph ana", "Grafana"}}) {
        edited.replace(edited.find(from), from.size(), to);
    }
    const auto a = icu::UnicodeString::fromUTF8(inserted), b = icu::UnicodeString::fromUTF8(edited);
    const Corrections::WordTest known = [&](const icu::UnicodeString& w) { return nl.isKnownWord(w); };
    std::size_t found = 0;
    for (auto _ : state) {
        const auto fixes = Corrections::fixes(a, b, known);
        found = fixes.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["fixes"] = static_cast<double>(found);
}
BENCHMARK(BM_CorrectionsFixes300Words)->Unit(benchmark::kMicrosecond);

} // namespace
