// The history store: adding, correcting, deleting and clearing (each saved at once), retention, search,
// the file it starts from, and files it must not lose.

#include "app/stores/HistoryStore.h"
#include "core/base/DataFiles.h"
#include "store_fixture.h"

#include <QSignalSpy>
#include <algorithm>
#include <sys/stat.h>

namespace app = sorvane::app;
namespace platform = sorvane::platform;
namespace text = sorvane::text;
namespace st = sorvane::testing;
using namespace sorvane::core;
using app::HistoryStore;
using st::CapturedLog;
namespace fs = std::filesystem;

namespace {

// The entries as the file keeps them: dates in whole seconds.
std::vector<HistoryEntry> asStored(std::vector<HistoryEntry> entries) {
    for (auto& e : entries)
        e.date = *Date::fromIso8601(e.date.iso8601());
    return entries;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> texts(const std::vector<HistoryEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.text);
    return out;
}

class HistoryFixture : public st::StoreFixture {
protected:
    std::unique_ptr<HistoryStore> open() {
        return std::make_unique<HistoryStore>(settings, data.path() / "Sorvane", icu::Locale("en_US"));
    }
    fs::path file() const { return data / "Sorvane/history.json"; }
    HistoryFile onDisk() const { return HistoryFile::decode(DataFiles::read(file())); }
    // A history file with one entry per age in days, in the order given.
    void writeHistory(const std::vector<double>& daysAgo) {
        HistoryFile history;
        for (const double days : daysAgo)
            history.entries.push_back({Uuid::random(), Date::now().adding(-days * 86400),
                                       std::to_string(static_cast<int>(days)) + " days", 1000, std::nullopt});
        DataFiles::writeAtomically(file(), history.encoded());
    }
};

} // namespace

TEST_F(HistoryFixture, AddsNewestFirstAndSavesEachChange) {
    const auto history = open();
    QSignalSpy changed(history.get(), &HistoryStore::entriesChanged);
    history->add("first one", 1500, "Mail");
    history->add("second", 800, std::nullopt);
    EXPECT_EQ(texts(history->entries()), (std::vector<std::string>{"second", "first one"}));
    EXPECT_EQ(history->entries()[1].appName, "Mail");
    EXPECT_EQ(history->entries()[1].durationMs, 1500);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(onDisk().entries, asStored(history->entries()));
    EXPECT_EQ(asStored(open()->entries()), asStored(history->entries()));

    history->add("", 100, std::nullopt); // an empty transcript is not recorded
    EXPECT_EQ(history->count(), 2);
}

TEST_F(HistoryFixture, CorrectsDeletesAndClears) {
    const auto history = open();
    history->add("see you at five", 1000, std::nullopt);
    history->add("hello", 1000, std::nullopt);
    const Uuid first = history->entries()[1].id;

    history->update(first, "see you at six");
    history->update(first, ""); // an empty correction changes nothing
    history->update(Uuid::random(), "nobody");
    EXPECT_EQ(texts(onDisk().entries), (std::vector<std::string>{"hello", "see you at six"}));

    std::vector<std::pair<std::vector<std::string>, bool>> deleted;
    QObject::connect(history.get(), &sorvane::app::HistoryStore::entriesRemoved,
                     [&](const std::vector<HistoryEntry>& removed, bool cleared) {
                         deleted.push_back({texts(removed), cleared});
                     });
    history->remove(first);
    history->remove(Uuid::random()); // still saves and reports an empty list
    EXPECT_EQ(texts(onDisk().entries), std::vector<std::string>{"hello"});
    history->clear();
    EXPECT_TRUE(onDisk().entries.empty());
    EXPECT_EQ(deleted, (std::vector<std::pair<std::vector<std::string>, bool>>{
                           {{"see you at six"}, false}, {{}, false}, {{"hello"}, true}}));
}

TEST_F(HistoryFixture, RetentionPrunesAtStartAndOnRequest) {
    writeHistory({0, 3, 10, 40});
    {
        const auto history = open(); // forever: nothing removed, the file not touched
        EXPECT_EQ(history->count(), 4);
        settings.setHistoryRetention(HistoryRetention::week);
        history->prune();
        EXPECT_EQ(texts(history->entries()), (std::vector<std::string>{"0 days", "3 days"}));
        EXPECT_EQ(onDisk().entries.size(), 2u);
        settings.setHistoryRetention(HistoryRetention::forever_); // what went stays gone
        history->prune();
        EXPECT_EQ(history->count(), 2);
    }
    writeHistory({0, 3, 10, 40});
    settings.setHistoryRetention(HistoryRetention::month);
    EXPECT_EQ(open()->count(), 3); // pruned when the store is created
    EXPECT_EQ(onDisk().entries.size(), 3u);

    // With retention off nothing is added and the file is not touched; pruning empties the history.
    settings.setHistoryRetention(HistoryRetention::off);
    writeHistory({0});
    const auto history = open();
    EXPECT_EQ(history->count(), 0);
    const auto afterPrune = DataFiles::read(file());
    history->add("not kept", 100, std::nullopt);
    EXPECT_EQ(history->count(), 0);
    EXPECT_EQ(DataFiles::read(file()), afterPrune);
    EXPECT_EQ(afterPrune, "[]");
}

TEST_F(HistoryFixture, SearchesTextAndApplicationName) {
    const auto history = open();
    history->add("Lunch at the Café Central?", 1000, std::nullopt);
    history->add("reply to the quarterly report", 1000, "Mail");
    history->add("nothing here", 1000, "Terminal");
    EXPECT_EQ(texts(history->search(" mail ")), std::vector<std::string>{"reply to the quarterly report"});
    EXPECT_EQ(texts(history->search("CAFÉ")), std::vector<std::string>{"Lunch at the Café Central?"});
    EXPECT_EQ(texts(history->search("the")),
              (std::vector<std::string>{"reply to the quarterly report", "Lunch at the Café Central?"}));
    EXPECT_EQ(history->search("\t ").size(), 3u);
    EXPECT_TRUE(history->search("absent").empty());
}

TEST_F(HistoryFixture, FiguresOfTheHomePage) {
    const auto history = open();
    history->add("one two three four", 6000, std::nullopt);
    history->add("five six", 6000, std::nullopt);
    EXPECT_EQ(history->totalWords(), 6);
    const WeekStats stats = history->weekStats();
    EXPECT_EQ(stats.wordsThisWeek, 6);
    EXPECT_EQ(stats.wordsPerMinute, 30);
    EXPECT_EQ(stats.trend(), "First week");
    EXPECT_EQ(stats.speedNote(), "vs 40 wpm typing");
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
    EXPECT_EQ(onDisk().entries.size(), 1u);
}

TEST_F(HistoryFixture, AFileThatCannotBeReadIsNeverReplaced) {
    fs::create_directories(data / "Sorvane");
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    CapturedLog log;
    const auto history = open();
    EXPECT_FALSE(history->problem().isEmpty());
    ASSERT_EQ(CapturedLog::lines().size(), 1u);
    EXPECT_EQ(CapturedLog::lines()[0],
              "Sorvane: history.json can't be read (not a regular file); it is left as it is");
    history->add("kept in memory", 100, std::nullopt);
    EXPECT_EQ(history->count(), 1);
    EXPECT_TRUE(fs::is_fifo(file()));
}

TEST_F(HistoryFixture, TheDataFolderIsPrivate) {
    const auto history = open();
    history->add("private", 100, std::nullopt);
    struct stat folder {
    }, saved{};
    ASSERT_EQ(::stat((data / "Sorvane").c_str(), &folder), 0);
    ASSERT_EQ(::stat(file().c_str(), &saved), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(saved.st_mode & 0777, 0600u);
}
