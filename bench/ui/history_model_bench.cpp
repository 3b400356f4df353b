// The home page's list over a history of 100,000 dictations: opening the page (the model reads the
// entries and the week's statistics; the view then asks for the rows it shows), a search typed and
// deleted in the search box (also over 1,000,000) and a dictation recorded while the page is open. The view
// is virtualised, so only visible rows are asked for.
#include "app/stores/HistoryStore.h"
#include "core/base/DataFiles.h"
#include "platform/ini/IniUserDefaults.h"
#include "platform/xdg/AutostartEntry.h"
#include "ui/models/HistoryModel.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <random>
#include <unistd.h>

using namespace sorvane;
namespace fs = std::filesystem;

namespace {

// Times opening and searching a list of 100,000 generated dictations. Scratch writes them to a
// history file in a temporary folder and loads them through a real HistoryStore, while NoDevices
// and NoClipboard fill in for the system services the constructors ask for. Both benchmarks share
// one Scratch, so the history is built once, before the first timed loop. main sets up Qt's core
// application and then runs the benchmarks.
struct NoDevices : app::InputDeviceLookup {
    std::optional<std::string> uid(const std::string&) override { return std::nullopt; }
};

struct NoClipboard : platform::Clipboard {
    platform::ClipboardContents contents(platform::Selection = platform::Selection::clipboard) override {
        return {};
    }
    void setContents(const platform::ClipboardContents&,
                     platform::Selection = platform::Selection::clipboard) override {}
    void setText(const QString&, bool, platform::Selection = platform::Selection::clipboard) override {}
    std::uint64_t changeCount(platform::Selection = platform::Selection::clipboard) override { return 0; }
    std::uint64_t textServed() override { return 0; }
    std::uint64_t formatsAsked() override { return 0; }
};

struct Scratch {
    fs::path root = fs::temp_directory_path() / ("sorvane-home-bench-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    platform::IniUserDefaults defaults{root / "config"};
    platform::AutostartEntry login{root / "config", "/usr/bin/sorvane"};
    NoDevices devices;
    app::AppSettings settings{defaults, login, devices,
                              [](const std::string&) { return std::optional<std::string>(); }};
    std::unique_ptr<app::HistoryStore> history;
    NoClipboard clipboard;

    explicit Scratch(int count) {
        static const char* const words[] = {"the",    "meeting", "is",     "moved",  "to",  "Thursday",
                                            "please", "send",    "me",     "report", "and", "we",
                                            "will",   "review",  "budget", "next"};
        std::mt19937 random(7);
        core::HistoryFile file;
        const core::Date now = core::Date::now();
        for (int i = 0; i < count; ++i) {
            std::string text;
            for (int w = 0, n = 4 + int(random() % 20); w < n; ++w)
                text += (w ? " " : "") + std::string(words[random() % 16]);
            file.entries.push_back({core::Uuid::random(), now.adding(-i * 900.0), text, 4000, std::nullopt});
        }
        core::DataFiles::writeAtomically(root / "data/history.json", file.encoded());
        history = std::make_unique<app::HistoryStore>(settings, root / "data");
        history->waitForSaves(); // loaded on the store's thread; taken in with the posted result
        QCoreApplication::sendPostedEvents(history.get(), QEvent::MetaCall);
    }
    ~Scratch() { fs::remove_all(root); }
};

Scratch& scratch(int count = 100000) {
    static std::map<int, std::unique_ptr<Scratch>> shared;
    auto& one = shared[count];
    if (!one) one = std::make_unique<Scratch>(count);
    return *one;
}

void BM_OpenHomePage(benchmark::State& state) {
    auto& s = scratch();
    for (auto _ : state) {
        // Built inside the loop, since constructing the model is part of opening the page.
        ui::HistoryModel model(*s.history, s.clipboard, {});
        for (int row = 0; row < 15; ++row) // the rows a 720-point window shows
            benchmark::DoNotOptimize(model.data(model.index(row), ui::HistoryModel::WhenRole));
        benchmark::DoNotOptimize(model.words());
    }
}
BENCHMARK(BM_OpenHomePage)->Unit(benchmark::kMillisecond);

// A search typed into the box a keystroke at a time ("t" to "thursday") and deleted back to "t", over
// 100,000 and 1,000,000 entries: each keystroke's list as the page shows it. Items are keystrokes.
void BM_SearchTyping(benchmark::State& state) {
    auto& s = scratch(int(state.range(0)));
    const QString word = QStringLiteral("thursday");
    QStringList typed;
    for (qsizetype n = 1; n <= word.size(); ++n)
        typed << word.left(n);
    for (qsizetype n = word.size() - 1; n >= 1; --n)
        typed << word.left(n);
    for (auto _ : state) {
        ui::HistoryModel model(*s.history, s.clipboard, {}); // the page opened afresh: nothing searched yet
        for (const QString& query : typed) {
            model.setQuery(query);
            benchmark::DoNotOptimize(model.data(model.index(0), ui::HistoryModel::TextRole));
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * typed.size());
}
BENCHMARK(BM_SearchTyping)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The first keystroke alone: nothing searched yet to narrow, so a pass over every entry.
void BM_SearchFirstKeystroke(benchmark::State& state) {
    auto& s = scratch(int(state.range(0)));
    for (auto _ : state) {
        ui::HistoryModel model(*s.history, s.clipboard, {});
        model.setQuery(QStringLiteral("t"));
        benchmark::DoNotOptimize(model.data(model.index(0), ui::HistoryModel::TextRole));
    }
}
BENCHMARK(BM_SearchFirstKeystroke)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A dictation recorded while the home page is open: the history's change and the list and figures
// following it, on the main thread.
void BM_DictationWithTheHomePageOpen(benchmark::State& state) {
    auto& s = scratch();
    ui::HistoryModel model(*s.history, s.clipboard, {});
    for (auto _ : state) {
        s.history->add("see you at the meeting on Thursday", 2400, "Mail");
        benchmark::DoNotOptimize(model.data(model.index(0), ui::HistoryModel::TextRole));
        benchmark::DoNotOptimize(model.words());
    }
    s.history->waitForSaves();
}
BENCHMARK(BM_DictationWithTheHomePageOpen)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
