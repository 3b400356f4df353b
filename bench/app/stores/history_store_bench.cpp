// The history at scale: a store of 1,000,000 transcripts (decades of heavy daily dictation) launched
// from its file (the main thread's share, until it is ready, beside an empty history's; and until the
// entries are in, on the store's thread), one more dictation added (the main thread's share, and until it
// is on disk), and searched for a common and a rare word; the heap the loaded history holds and the
// file's size are reported as counters.
#include "app/stores/HistoryStore.h"
#include "platform/ini/IniUserDefaults.h"
#include "platform/xdg/AutostartEntry.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <optional>
#include <random>
#include <thread>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::core;
namespace fs = std::filesystem;

namespace {

constexpr int historySize = 1000000;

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

// Bytes allocated and still in use on the heap, large blocks (mapped on their own) included (unlike the
// resident size, not fooled by freed pages that are used again).
std::size_t heapBytes() {
    const auto info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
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
        DataFiles::createFolders(root / "empty");
        // The first store of a process pays for what every launch sets up once, whatever the history
        // (ICU's locale data among it): not part of the difference measured.
        app::HistoryStore first(settings, root / "empty");
        fileBytes = fs::file_size(root / "data/history.json");
    }
    ~Scratch() { fs::remove_all(root); }
};

Scratch& scratch() {
    static Scratch shared;
    return shared;
}

// The store made and its file loaded: the entries are in once the posted result is taken.
void loaded(app::HistoryStore& store) {
    store.waitForSaves();
    QCoreApplication::sendPostedEvents(&store, QEvent::MetaCall);
}

// Launch to ready: the main thread's part of making the store, after which it answers events and a
// dictation can be recorded (the history loads meanwhile). With the large history and an empty one.
void BM_HistoryLaunchToReady(benchmark::State& state, bool empty) {
    auto& s = scratch();
    const fs::path folder = empty ? s.root / "empty" : s.root / "data";
    for (auto _ : state) {
        std::optional<app::HistoryStore> store;
        store.emplace(s.settings, folder);
        QCoreApplication::processEvents();
        state.PauseTiming();
        loaded(*store);
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_HistoryLaunchToReady, emptyHistory, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_HistoryLaunchToReady, largeHistory, false)->Unit(benchmark::kMillisecond)->Iterations(5);

// Until the loaded entries are in (on the store's thread); the heap they hold.
void BM_HistoryLoad(benchmark::State& state) {
    auto& s = scratch();
    std::size_t memory = 0, peak = 0;
    for (auto _ : state) {
        const std::size_t before = heapBytes();
        // The most the heap holds while the file loads, sampled every millisecond.
        std::atomic<bool> done = false;
        std::thread sampler([&] {
            while (!done) {
                peak = std::max(peak, heapBytes() - before);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        app::HistoryStore store(s.settings, s.root / "data");
        loaded(store);
        done = true;
        sampler.join();
        memory = heapBytes() - before;
        benchmark::DoNotOptimize(store.count());
    }
    state.counters["fileMB"] = static_cast<double>(s.fileBytes) / 1e6;
    state.counters["heapMB"] = static_cast<double>(memory) / 1e6; // what the loaded history holds
    state.counters["peakHeapMB"] = static_cast<double>(peak) / 1e6;
    state.counters["heapPerFile"] = static_cast<double>(memory) / static_cast<double>(s.fileBytes);
    state.counters["peakPerFile"] = static_cast<double>(peak) / static_cast<double>(s.fileBytes);
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// A dictation added: the main thread's part (the save runs on the store's thread meanwhile).
void BM_HistoryAdd(benchmark::State& state) {
    auto& s = scratch();
    app::HistoryStore store(s.settings, s.root / "data");
    loaded(store);
    for (auto _ : state)
        store.add("see you at the meeting on Thursday", 2400, "Mail");
    store.waitForSaves(); // outside the timed loop
}
BENCHMARK(BM_HistoryAdd)->Unit(benchmark::kMicrosecond)->Iterations(200);

// A dictation added and on disk (the journal line appended and flushed).
void BM_HistoryAddUntilSaved(benchmark::State& state) {
    auto& s = scratch();
    app::HistoryStore store(s.settings, s.root / "data");
    loaded(store);
    for (auto _ : state) {
        store.add("see you at the meeting on Thursday", 2400, "Mail");
        store.waitForSaves();
    }
}
BENCHMARK(BM_HistoryAddUntilSaved)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HistorySearch(benchmark::State& state, const char* query) {
    auto& s = scratch();
    app::HistoryStore store(s.settings, s.root / "data");
    loaded(store);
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
    app::HistoryStore store(s.settings, s.root / "data");
    loaded(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.weekStats());
}
BENCHMARK(BM_HistoryWeekStats)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::processEvents(); // the event loop's first run sets it up: not a launch's cost
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
