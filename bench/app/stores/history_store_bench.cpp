// The history at scale: a store of 100,000 transcripts (as many as years of daily dictation) loaded from
// its file, one more added (the whole file rewritten and flushed to disk), and searched for a common and
// a rare word; the heap the loaded history holds and the file's size are reported as counters.
#include "app/stores/HistoryStore.h"
#include "platform/ini/IniUserDefaults.h"
#include "platform/xdg/AutostartEntry.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <random>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::core;
namespace fs = std::filesystem;

namespace {

constexpr int historySize = 100000;

struct NoDevices : app::InputDeviceLookup {
    std::optional<std::string> uid(const std::string&) override { return std::nullopt; }
};

// Dictation-like sentences of 4 to 30 words, a tenth of them with accented words (the slower,
// non-ASCII search path), dated over the last three years.
HistoryFile makeHistory() {
    static const char* const words[] = {"the",  "meeting",  "is",     "moved", "to",    "Thursday", "please",
                                        "send", "me",       "report", "and",   "we",    "will",     "review",
                                        "it",   "together", "thanks", "for",   "quick", "reply",    "let's",
                                        "talk", "about",    "budget", "next",  "week",  "I",        "think",
                                        "that", "works",    "café",   "déjà",  "vu",    "Straße",   "naïve"};
    std::mt19937 random(7);
    HistoryFile history;
    const Date now = Date::now();
    for (int i = 0; i < historySize; ++i) {
        std::string text;
        const int count = 4 + static_cast<int>(random() % 27);
        const bool accented = random() % 10 == 0;
        for (int w = 0; w < count; ++w) {
            if (w) text += ' ';
            text += words[random() % (accented ? 35 : 30)];
        }
        history.entries.push_back({Uuid::random(), now.adding(-i * 900.0), text, 1000 + count * 350,
                                   i % 2 ? std::optional<std::string>("Mail") : std::nullopt});
    }
    return history;
}

// Bytes allocated and still in use on the heap (unlike the resident size, not fooled by freed pages
// that are used again).
std::size_t heapBytes() {
    return ::mallinfo2().uordblks;
}

struct Scratch {
    fs::path root;
    platform::IniUserDefaults defaults;
    platform::AutostartEntry login;
    NoDevices devices;
    app::AppSettings settings;
    std::uintmax_t fileBytes = 0;

    Scratch()
        : root(fs::temp_directory_path() / ("sorvane-history-bench-" + std::to_string(::getpid()))),
          defaults(root / "config"), login(root / "config", "/usr/bin/sorvane"),
          settings(defaults, login, devices,
                   [](const std::string&) { return std::optional<std::string>(); }) {
        DataFiles::writeAtomically(root / "data/history.json", makeHistory().encoded());
        fileBytes = fs::file_size(root / "data/history.json");
    }
    ~Scratch() { fs::remove_all(root); }
};

Scratch& scratch() {
    static Scratch shared;
    return shared;
}

void BM_HistoryLoad(benchmark::State& state) {
    auto& s = scratch();
    std::size_t memory = 0;
    for (auto _ : state) {
        const std::size_t before = heapBytes();
        app::HistoryStore store(s.settings, s.root / "data");
        memory = heapBytes() - before;
        benchmark::DoNotOptimize(store.count());
    }
    state.counters["fileMB"] = static_cast<double>(s.fileBytes) / 1e6;
    state.counters["heapMB"] = static_cast<double>(memory) / 1e6; // what the loaded history holds
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HistoryAdd(benchmark::State& state) {
    auto& s = scratch();
    app::HistoryStore store(s.settings, s.root / "data");
    for (auto _ : state)
        store.add("see you at the meeting on Thursday", 2400, "Mail");
}
BENCHMARK(BM_HistoryAdd)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HistorySearch(benchmark::State& state, const char* query) {
    auto& s = scratch();
    const app::HistoryStore store(s.settings, s.root / "data");
    std::size_t found = 0;
    for (auto _ : state) {
        found = store.search(query).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_HistorySearch, commonWord, "the")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistorySearch, rareWord, "kubernetes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistorySearch, accentedWord, "CAFÉ")->Unit(benchmark::kMillisecond);

// The two halves of load and add without the disk: decoding and encoding the whole file.
void BM_HistoryFileDecode(benchmark::State& state) {
    const std::string text = DataFiles::read(scratch().root / "data/history.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryFile::decode(text));
}
BENCHMARK(BM_HistoryFileDecode)->Unit(benchmark::kMillisecond);

void BM_HistoryFileEncode(benchmark::State& state) {
    const HistoryFile history = HistoryFile::decode(DataFiles::read(scratch().root / "data/history.json"));
    for (auto _ : state)
        benchmark::DoNotOptimize(history.encoded());
}
BENCHMARK(BM_HistoryFileEncode)->Unit(benchmark::kMillisecond);

void BM_HistoryWeekStats(benchmark::State& state) {
    auto& s = scratch();
    const app::HistoryStore store(s.settings, s.root / "data");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.weekStats());
}
BENCHMARK(BM_HistoryWeekStats)->Unit(benchmark::kMillisecond);

} // namespace
