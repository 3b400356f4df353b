// The history store: adding, correcting, deleting and clearing (each saved in the background, whole or
// through the journal), retention, search, the file it starts from, files it must not lose, and that
// neither loading nor saving holds up the main thread.

#include "app/stores/HistoryStore.h"
#include "core/base/DataFiles.h"
#include "core/history/HistoryJournal.h"
#include "core/history/HistorySearch.h"
#include "store_fixture.h"
#include "support/HistoryLoaded.h"

#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <future>
#include <numeric>
#include <sys/stat.h>
#include <thread>

namespace app = sorvane::app;
namespace platform = sorvane::platform;
namespace st = sorvane::testing;
using namespace sorvane::core;
using app::HistoryStore;
using st::CapturedLog;
using st::settle;
namespace fs = std::filesystem;

namespace {

// The entries as the file keeps them: dates in whole seconds.
template <typename Entries>
std::vector<HistoryEntry> asStored(const Entries& entries) {
    std::vector<HistoryEntry> out(entries.begin(), entries.end());
    for (auto& e : out)
        e.date = *Date::fromIso8601(e.date.iso8601());
    return out;
}

// Sorted because directory_iterator promises no order. Throws if the folder does not exist.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

template <typename Entries>
std::vector<std::string> texts(const Entries& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.text);
    return out;
}

// Holds the store's thread at a hook until released; on the main thread (a store that did the work
// there) it does not hold, it only counts.
class Gate {
public:
    std::function<void()> hook() {
        return [this] {
            const bool first = ++calls == 1;
            if (first) entered_.set_value();
            if (std::this_thread::get_id() == main_) {
                ++onMainThread; // holding would never end: the test goes on and fails
                return;
            }
            if (first) released_.get_future().wait();
        };
    }
    void waitUntilHeld() { entered_.get_future().wait(); }
    void release() { released_.set_value(); }

    std::atomic<int> calls = 0;
    std::atomic<int> onMainThread = 0;

private:
    std::thread::id main_ = std::this_thread::get_id();
    std::promise<void> entered_;
    std::promise<void> released_;
};

class HistoryFixture : public st::StoreFixture {
protected:
    // Every change rewrites the file up to this many entries; 0 sends every change to the journal.
    std::size_t rewriteUpTo = 4096;

    std::unique_ptr<HistoryStore> start(HistoryStore::Options options = {}) {
        options.rewriteUpTo = rewriteUpTo;
        return std::make_unique<HistoryStore>(settings, data.path() / "Sorvane", icu::Locale("en_US"),
                                              std::move(options));
    }
    std::unique_ptr<HistoryStore> open() {
        auto store = start();
        settle(*store);
        return store;
    }
    fs::path file() const { return data / "Sorvane/history.json"; }
    fs::path journal() const { return data / "Sorvane/history.journal"; }
    // The history the folder holds: the file with the journal replayed over it.
    HistoryEntries onDisk(HistoryStore& store) const {
        settle(store);
        std::string text;
        try {
            text = DataFiles::read(file());
        } catch (const fs::filesystem_error&) {
        }
        HistoryEntries entries = text.empty() ? HistoryEntries() : HistoryFile::decode(text).entries;
        if (fs::exists(journal())) {
            const auto replay = HistoryJournal::replay(DataFiles::read(journal()),
                                                       HistoryJournal::Signature::of(text), entries);
            EXPECT_TRUE(replay.applies && !replay.damaged && !replay.cutShort) << replay.reason;
        }
        return entries;
    }
    // All the folder's files, to look for a text that must be gone.
    std::string everythingOnDisk() const {
        std::string all;
        for (const auto& name : namesIn(data / "Sorvane"))
            all += data.read("Sorvane/" + name);
        return all;
    }
    // A history file with one entry per age in days, in the order given.
    void writeHistory(const std::vector<double>& daysAgo) {
        HistoryFile history;
        for (const double days : daysAgo)
            history.entries.push_back({Uuid::random(), Date::now().adding(-days * 86400),
                                       std::to_string(static_cast<int>(days)) + " days", 1000, std::nullopt});
        DataFiles::writeAtomically(file(), history.encoded());
    }
};

// The same behaviour whether changes rewrite the file (a small history) or go to the journal (a large one).
class HistoryForms : public HistoryFixture, public ::testing::WithParamInterface<std::size_t> {
protected:
    HistoryForms() { rewriteUpTo = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(RewrittenOrJournalled, HistoryForms, ::testing::Values(4096, 0),
                         [](const auto& info) { return info.param ? "rewritten" : "journalled"; });

} // namespace

TEST_P(HistoryForms, AddsNewestFirstAndSavesEachChange) {
    const auto history = open();
    QSignalSpy changed(history.get(), &HistoryStore::entriesChanged);
    history->add("first one", 1500, "Mail");
    history->add("second", 800, std::nullopt);
    EXPECT_EQ(texts(history->entries()), (std::vector<std::string>{"second", "first one"}));
    EXPECT_EQ(history->entries()[1].appName, "Mail");
    EXPECT_EQ(history->entries()[1].durationMs, 1500);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(asStored(onDisk(*history)), asStored(history->entries()));
    EXPECT_EQ(fs::exists(journal()), rewriteUpTo == 0);
    EXPECT_EQ(asStored(open()->entries()), asStored(history->entries()));

    history->add("", 100, std::nullopt); // an empty transcript is not recorded
    EXPECT_EQ(history->count(), 2);
}

TEST_P(HistoryForms, CorrectsDeletesAndClears) {
    const auto history = open();
    history->add("see you at five", 1000, std::nullopt);
    history->add("hello", 1000, std::nullopt);
    const Uuid first = history->entries()[1].id;

    history->update(first, "see you at six");
    history->update(first, ""); // an empty correction changes nothing
    history->update(Uuid::random(), "nobody");
    EXPECT_EQ(texts(onDisk(*history)), (std::vector<std::string>{"hello", "see you at six"}));
    EXPECT_EQ(everythingOnDisk().find("see you at five"), std::string::npos)
        << "a corrected text stays on disk";

    std::vector<std::pair<std::vector<std::string>, bool>> deleted;
    QObject::connect(history.get(), &sorvane::app::HistoryStore::entriesRemoved,
                     [&](const std::vector<HistoryEntry>& removed, bool cleared) {
                         deleted.push_back({texts(removed), cleared});
                     });
    history->remove(first);
    history->remove(Uuid::random()); // still saves and reports an empty list
    EXPECT_EQ(texts(onDisk(*history)), std::vector<std::string>{"hello"});
    EXPECT_EQ(everythingOnDisk().find("see you at six"), std::string::npos) << "a deleted text stays on disk";
    history->clear();
    EXPECT_TRUE(onDisk(*history).empty());
    EXPECT_EQ(everythingOnDisk().find("hello"), std::string::npos) << "a cleared text stays on disk";
    EXPECT_EQ(deleted, (std::vector<std::pair<std::vector<std::string>, bool>>{
                           {{"see you at six"}, false}, {{}, false}, {{"hello"}, true}}));
}

TEST_P(HistoryForms, RetentionPrunesAtStartAndOnRequest) {
    writeHistory({0, 3, 10, 40});
    {
        const auto history = open(); // forever: nothing removed, the file not touched
        EXPECT_EQ(history->count(), 4);
        settings.setHistoryRetention(HistoryRetention::week);
        history->prune();
        EXPECT_EQ(texts(history->entries()), (std::vector<std::string>{"0 days", "3 days"}));
        EXPECT_EQ(onDisk(*history).size(), 2u);
        settings.setHistoryRetention(HistoryRetention::forever_); // what went stays gone
        history->prune();
        EXPECT_EQ(history->count(), 2);
        EXPECT_EQ(open()->count(), 2);
    }
    writeHistory({0, 3, 10, 40});
    settings.setHistoryRetention(HistoryRetention::month);
    {
        const auto history = open(); // pruned once loaded
        EXPECT_EQ(history->count(), 3);
        EXPECT_EQ(onDisk(*history).size(), 3u);
    }

    // With retention off nothing is added and the file is not touched; pruning empties the history.
    settings.setHistoryRetention(HistoryRetention::off);
    writeHistory({0});
    const auto history = open();
    EXPECT_EQ(history->count(), 0);
    EXPECT_TRUE(onDisk(*history).empty());
    const auto afterPrune = everythingOnDisk();
    history->add("not kept", 100, std::nullopt);
    EXPECT_EQ(history->count(), 0);
    EXPECT_EQ(everythingOnDisk(), afterPrune);
}

// A deletion folds the journal into the file at once, so the deleted text leaves the disk; a journal of
// additions only stays until it grows.
TEST_F(HistoryFixture, ADeletionFoldsTheJournalIntoTheFile) {
    std::vector<double> days(40); // large enough for a line to be under an eighth of the file
    std::iota(days.begin(), days.end(), 0);
    writeHistory(days);
    rewriteUpTo = 0;
    {
        const auto history = open();
        history->add("kept", 100, std::nullopt);
        settle(*history);
    }
    const auto journalled = data.read("Sorvane/history.journal");
    {
        const auto history = open();
        EXPECT_EQ(history->entries().front().text, "kept");
        EXPECT_EQ(data.read("Sorvane/history.journal"), journalled) << "additions only: left as it is";
        history->add("a secret", 100, std::nullopt);
        history->remove(history->entries().front().id);
        settle(*history);
        EXPECT_EQ(everythingOnDisk().find("a secret"), std::string::npos);
        history->add("after the fold", 100, std::nullopt); // journalled again, onto the folded file
    }
    const auto history = open();
    EXPECT_EQ(history->count(), 42);
    EXPECT_EQ(history->entries().front().text, "after the fold");
    EXPECT_EQ(everythingOnDisk().find("a secret"), std::string::npos);
    EXPECT_EQ(asStored(onDisk(*history)), asStored(history->entries()));
}

// What a crash can leave of the journal: a last line cut short is left out; a journal naming another
// file (the file was rewritten with its changes, the crash came before the journal went) is not
// replayed; a damaged line is set aside with what follows it, and logged.
TEST_F(HistoryFixture, AJournalLeftByACrashIsReadSafely) {
    writeHistory({0, 1});
    const auto base = data.read("Sorvane/history.json");
    const HistoryEntry added{Uuid::random(), Date::fromUnixSeconds(1.8e9), "added later", 10, std::nullopt};
    const auto header = HistoryJournal::header(HistoryJournal::Signature::of(base));
    const auto line = HistoryJournal::added(added);
    struct Case {
        const char* name;
        std::string journal;
        std::vector<std::string> texts;
        bool logged;
    } cases[] = {
        {"whole", header + line, {"added later", "0 days", "1 days"}, false},
        {"cut short", header + line + line.substr(0, 30), {"added later", "0 days", "1 days"}, false},
        {"another file's",
         HistoryJournal::header(HistoryJournal::Signature::of("[]")) + line,
         {"0 days", "1 days"},
         false},
        {"damaged",
         header + line + "{\"add\":{\"id\":1}}\n" + line,
         {"added later", "0 days", "1 days"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataFiles::writeAtomically(file(), base);
        data.write("Sorvane/history.journal", c.journal);
        CapturedLog log;
        const auto history = open();
        EXPECT_EQ(texts(history->entries()), c.texts);
        EXPECT_EQ(texts(open()->entries()), c.texts) << "what was loaded is what stays";
        ASSERT_EQ(CapturedLog::lines().size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(CapturedLog::lines()[0].rfind("Sorvane: history.journal unreadable (", 0), 0u);
            const auto names = namesIn(data / "Sorvane");
            ASSERT_EQ(names.size(), 2u);
            const std::string& keptAs = names[0];
            EXPECT_EQ(keptAs.rfind("history.journal.corrupt-", 0), 0u);
            EXPECT_EQ(data.read("Sorvane/" + keptAs), c.journal) << "set aside as it was";
            fs::remove(data / "Sorvane" / keptAs);
        }
        EXPECT_FALSE(fs::exists(journal())) << "folded into the file";
    }
}

// A save is held on the store's thread while more dictations come: each is in the history at once, and
// they are saved together by the next save.
TEST_P(HistoryForms, ChangesDuringASaveGoIntoTheNextOne) {
    Gate gate;
    const auto history = start({.beforeLoad = {}, .beforeSave = gate.hook()});
    settle(*history);
    history->add("first", 100, std::nullopt);
    gate.waitUntilHeld();
    history->add("second", 100, std::nullopt);
    history->add("third", 100, std::nullopt);
    EXPECT_EQ(texts(history->entries()), (std::vector<std::string>{"third", "second", "first"}));
    gate.release();
    EXPECT_EQ(texts(onDisk(*history)), (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(gate.onMainThread, 0) << "saved on the main thread";
    EXPECT_EQ(gate.calls, 2) << "the two changes made during the first save were saved together";
}

// Quitting while a save runs: the store waits for it and for the changes still to save.
TEST_P(HistoryForms, AQuitDuringABackgroundSaveLosesNothing) {
    Gate gate;
    auto history = start({.beforeLoad = {}, .beforeSave = gate.hook()});
    settle(*history);
    history->add("first", 100, std::nullopt);
    gate.waitUntilHeld();
    history->add("second", 100, std::nullopt);
    std::atomic<bool> quitting = false;
    std::thread releaser([&] {
        while (!quitting)
            std::this_thread::yield();
        gate.release();
    });
    quitting = true;
    history.reset();
    releaser.join();
    EXPECT_EQ(texts(open()->entries()), (std::vector<std::string>{"second", "first"}));
}

// The file loads on the store's thread: while it is held there the event loop runs and a dictation is
// recorded; the loaded entries then come in behind it, and the order of events shows it.
TEST_F(HistoryFixture, LoadingALargeHistoryDoesNotHoldUpTheEventLoop) {
    HistoryFile large;
    for (int i = 0; i < 20000; ++i)
        large.entries.push_back({Uuid::random(), Date::now().adding(-i * 60.0), "entry " + std::to_string(i),
                                 1000, std::nullopt});
    DataFiles::writeAtomically(file(), large.encoded());

    Gate gate;
    std::vector<std::string> events;
    const auto history = start({.beforeLoad = gate.hook(), .beforeSave = {}});
    QObject::connect(history.get(), &HistoryStore::loadingChanged, [&] { events.push_back("loaded"); });
    EXPECT_TRUE(history->loading());
    QTimer::singleShot(0, [&] { events.push_back("event loop ran"); });
    QCoreApplication::processEvents();
    history->add("while loading", 100, "Mail");
    EXPECT_EQ(history->count(), 1);
    gate.release();
    settle(*history);

    EXPECT_EQ(gate.onMainThread, 0) << "loaded on the main thread";
    EXPECT_EQ(events, (std::vector<std::string>{"event loop ran", "loaded"}));
    EXPECT_FALSE(history->loading());
    ASSERT_EQ(history->count(), 20001);
    EXPECT_EQ(history->entries()[0].text, "while loading");
    EXPECT_EQ(history->entries()[1].text, "entry 0");
    EXPECT_EQ(asStored(open()->entries()), asStored(history->entries()));
}

TEST_F(HistoryFixture, SearchesTextAndApplicationName) {
    const auto history = open();
    history->add("Lunch at the Café Central?", 1000, std::nullopt);
    history->add("reply to the quarterly report", 1000, "Mail");
    history->add("nothing here", 1000, "Terminal");
    // The blanks around the query are dropped and case is ignored. The hit comes from the
    // application name, as the text has no "mail" in it.
    EXPECT_EQ(texts(history->search(" mail ")), std::vector<std::string>{"reply to the quarterly report"});
    // Matching É with é takes Unicode case rules; lowering ASCII letters alone would miss it.
    EXPECT_EQ(texts(history->search("CAFÉ")), std::vector<std::string>{"Lunch at the Café Central?"});
    // Hits come in the order of the history, newest first.
    EXPECT_EQ(texts(history->search("the")),
              (std::vector<std::string>{"reply to the quarterly report", "Lunch at the Café Central?"}));
    // A query of nothing but white space counts as no query and gives all three entries.
    EXPECT_EQ(history->search("\t ").size(), 3u);
    EXPECT_TRUE(history->search("absent").empty());
}

// A history long enough to be searched in slices on several cores, searched as the user types: each query
// finds what a plain pass over every entry finds, in stored order — when it narrows the last query's
// matches, when it does not ("caf\u00e9" after "cafe": the composed letter is not an "e"), and across the
// slices' seams.
TEST_F(HistoryFixture, TypingASearchFindsWhatAPassOverEveryEntryFinds) {
    const char* const texts[] = {"Caf\u00e9 at noon", "cafe\u0301 au lait", "the cafeteria", "entry", "CAFE"};
    HistoryFile large;
    for (int i = 0; i < 120000; ++i)
        large.entries.push_back({Uuid::random(), Date::now().adding(-i * 60.0),
                                 texts[(i * 7) % 5] + std::string(" ") + std::to_string(i), 1000,
                                 i % 3 ? std::nullopt : std::optional<std::string>("Calendar")});
    DataFiles::writeAtomically(file(), large.encoded());
    const auto history = open();
    ASSERT_EQ(history->count(), 120000);
    const icu::Locale english("en_US");
    const auto everyEntry = [&](const std::string& query) {
        const HistorySearch search(query, english);
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < history->entries().size(); ++i) {
            const auto& e = history->entries()[i];
            if (search.matches(e.text) || (e.appName && search.matches(*e.appName))) found.push_back(i);
        }
        return found;
    };
    const std::vector<std::string> typed = {"c",           "ca",  "caf", "cafe", "caf\u00e9", "caf\u00e9 ",
                                            "caf\u00e9 a", "caf", "cal", "1199", "11999"};
    std::string earlier = typed[0];
    auto found = history->matching(earlier);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, everyEntry(earlier));
    for (std::size_t k = 1; k < typed.size(); ++k) {
        found = history->matching(typed[k], earlier, *found);
        ASSERT_TRUE(found.has_value()) << typed[k];
        EXPECT_EQ(*found, everyEntry(typed[k])) << "\"" << typed[k] << "\" after \"" << earlier << "\"";
        earlier = typed[k];
    }
    EXPECT_FALSE(history->matching(" ", earlier, *found).has_value()); // an emptied box shows every entry
}

// The figures are kept up to date with each change instead of read from every entry; after each change
// they are what counting the entries again gives.
TEST_F(HistoryFixture, FiguresOfTheHomePage) {
    writeHistory({3, 10, 40}); // loaded: counted on the store's thread
    const auto history = open();
    const auto recounted = [&] {
        return HistoryStats::weekStats(history->entries(), Date::now().adding(60),
                                       HistoryStats::totals(history->entries()));
    };
    EXPECT_EQ(history->totalWords(), 6);
    history->add("one two three four", 6000, std::nullopt);
    history->add("five six", 6000, std::nullopt);
    EXPECT_EQ(history->totalWords(), 12);
    const WeekStats stats = history->weekStats();
    EXPECT_EQ(stats.wordsThisWeek, 8);
    EXPECT_EQ(stats.wordsLastWeek, 2);
    EXPECT_EQ(stats.wordsPerMinute, 48); // 12 words in 15 s
    EXPECT_EQ(stats.trend(), "+300% vs last week");
    EXPECT_EQ(stats.speedNote(), "vs 40 wpm typing");

    const std::function<void()> changes[] = {
        [&] { history->update(history->entries()[1].id, "one two three four five six seven"); },
        [&] { history->remove(history->entries()[0].id); },
        [&] {
            settings.setHistoryRetention(HistoryRetention::month);
            history->prune();
        },
        [&] { history->clear(); },
    };
    for (const auto& change : changes) {
        change();
        EXPECT_EQ(history->totalWords(), HistoryStats::totalWords(history->entries()));
        EXPECT_EQ(history->weekStats(Date::now().adding(60)), recounted());
    }
    EXPECT_EQ(history->totalWords(), 0);
}

TEST_F(HistoryFixture, ADamagedFileIsSetAsideAndLogged) {
    fs::create_directories(data / "Sorvane");
    const std::string damaged =
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":"2025-01-31T09:15:02Z","text":"a"}])";
    data.write("Sorvane/history.json", damaged); // no "durationMs"
    CapturedLog log;
    const auto history = open();
    EXPECT_EQ(history->count(), 0);
    const auto names = namesIn(data / "Sorvane");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("history.json.corrupt-", 0), 0u);
    EXPECT_EQ(data.read("Sorvane/" + names[0]), damaged);
    EXPECT_EQ(CapturedLog::lines(),
              std::vector<std::string>{"Sorvane: history.json unreadable, kept as " + names[0]});
    EXPECT_TRUE(history->problem().isEmpty());

    history->add("fresh start", 100, std::nullopt); // the next save writes a fresh file
    EXPECT_EQ(onDisk(*history).size(), 1u);
}

TEST_P(HistoryForms, AFileThatCannotBeReadIsNeverReplaced) {
    fs::create_directories(data / "Sorvane");
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    CapturedLog log;
    const auto history = start();
    history->add("while loading", 100, std::nullopt);
    settle(*history);
    EXPECT_FALSE(history->problem().isEmpty());
    ASSERT_EQ(CapturedLog::lines().size(), 1u);
    EXPECT_EQ(CapturedLog::lines()[0],
              "Sorvane: history.json can't be read (not a regular file); it is left as it is");
    history->add("kept in memory", 100, std::nullopt);
    settle(*history);
    EXPECT_EQ(history->count(), 2);
    EXPECT_TRUE(fs::is_fifo(file()));
    EXPECT_EQ(namesIn(data / "Sorvane"), std::vector<std::string>{"history.json"}) << "no journal beside it";
}

TEST_F(HistoryFixture, ASaveThatFailsIsReportedAndTriedAgainWithTheNextChange) {
    const auto history = open();
    fs::create_directories(file()); // a folder where the file goes: the rename over it fails
    history->add("first", 100, std::nullopt);
    settle(*history);
    EXPECT_EQ(history->problem().toStdString().rfind("history.json couldn't be saved: ", 0), 0u);
    fs::remove(file());
    history->add("second", 100, std::nullopt);
    EXPECT_EQ(texts(onDisk(*history)), (std::vector<std::string>{"second", "first"}));
    EXPECT_TRUE(history->problem().isEmpty());
}

TEST_P(HistoryForms, TheDataFolderIsPrivate) {
    const auto history = open();
    history->add("private", 100, std::nullopt);
    settle(*history);
    struct stat folder {
    }, saved{};
    ASSERT_EQ(::stat((data / "Sorvane").c_str(), &folder), 0);
    ASSERT_EQ(::stat((rewriteUpTo ? file() : journal()).c_str(), &saved), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(saved.st_mode & 0777, 0600u);
}
