// Saving under fire: a writer killed at any moment leaves the previous or the new file whole, never a
// damaged or empty one, and the next load removes what the killed saves left behind; an append to the
// history's journal killed at any moment loses no change that was reported saved.

#include "core/base/DataFiles.h"
#include "core/base/JsonFiles.h"
#include "core/history/HistoryEntry.h"
#include "core/history/HistoryJournal.h"
#include "support/TempFolder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvane::core;
using sorvane::testing::TempFolder;

// A child process saves two versions of a large history in turn and is killed at a random moment, many
// times: the file read back is always one whole version, and the next load removes what the killed
// saves left behind.
TEST(DataFilesCrash, KillDuringSaveLeavesAWholeFile) {
    TempFolder folder;
    const auto file = folder / "history.json";
    std::string versions[2];
    for (int v = 0; v < 2; ++v) {
        HistoryFile history;
        for (int i = 0; i < 4000 + 3000 * v; ++i)
            history.entries.push_back({Uuid::random(), Date::fromUnixSeconds(1.7e9 + i),
                                       "entry " + std::to_string(i) + " of version " + std::to_string(v) +
                                           ", with some words to make the file a little larger",
                                       1000 + i, "Mail"});
        versions[v] = history.encoded();
    }
    DataFiles::writeAtomically(file, versions[0]);

    std::mt19937 random(20260214);
    int interrupted = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 1;; ++i) {
                try {
                    DataFiles::writeAtomically(file, versions[i % 2]);
                } catch (...) {
                    ::_exit(1);
                }
            }
        }
        ::usleep(random() % 15000); // lands anywhere in a save: writing, flushing or renaming
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own in round " << round;

        const std::string now = DataFiles::read(file);
        ASSERT_TRUE(now == versions[0] || now == versions[1])
            << "round " << round << ": " << now.size() << " bytes";
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        interrupted += folder.names().size() > 1;
    }
    RecordProperty("roundsThatLeftATemporaryFile", interrupted);

    JsonFiles::LoadReport report;
    const HistoryFile loaded = JsonFiles::loadOrSetAside<HistoryFile>(file, report);
    EXPECT_EQ(report.state, JsonFiles::LoadReport::State::loaded);
    EXPECT_FALSE(loaded.entries.empty());
    EXPECT_EQ(folder.names(), std::vector<std::string>{"history.json"});
}

// A child process appends dictations to a history journal one at a time and is killed at a random
// moment, many times: the journal read back always replays every change whose append returned, in
// order, and at most a last line cut short, never a damaged one.
TEST(DataFilesCrash, KillDuringAnAppendLeavesTheJournalReadable) {
    TempFolder folder;
    const auto journal = folder / "history.journal";
    const std::string header = HistoryJournal::header(HistoryJournal::Signature::of("[]"));
    std::mt19937 random(20270104);
    std::size_t before = 0;
    for (int round = 0; round < 60; ++round) {
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            for (std::size_t i = before;; ++i) {
                const HistoryEntry entry{Uuid::random(), Date::fromUnixSeconds(1.7e9 + double(i)),
                                         "entry " + std::to_string(i) + std::string(200, 'x'), 1000, "Mail"};
                try {
                    DataFiles::append(journal, HistoryJournal::added(entry), header);
                } catch (...) {
                    ::_exit(1);
                }
                const std::uint64_t done = i + 1; // how many appends returned
                if (::write(pipe[1], &done, sizeof done) != sizeof done) ::_exit(1);
            }
        }
        ::close(pipe[1]);
        ::usleep(random() % 15000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the appending child stopped on its own in round " << round;
        std::uint64_t returned = before, done = 0;
        while (::read(pipe[0], &done, sizeof done) == sizeof done)
            returned = done;
        ::close(pipe[0]);

        std::string text = DataFiles::read(journal);
        HistoryEntries entries;
        const auto replay = HistoryJournal::replay(text, HistoryJournal::Signature::of("[]"), entries);
        ASSERT_TRUE(replay.applies) << "round " << round;
        ASSERT_FALSE(replay.damaged) << "round " << round << ": " << replay.reason;
        ASSERT_GE(entries.size(), returned) << "round " << round << ": a returned append is lost";
        for (std::size_t i = 0; i < entries.size(); ++i)
            ASSERT_EQ(entries[entries.size() - 1 - i].text.rfind("entry " + std::to_string(i) + "x", 0), 0u);
        // What the store does with a last line cut short: it goes before the next append.
        if (replay.cutShort) {
            text.resize(text.rfind('\n') + 1);
            DataFiles::writeAtomically(journal, text);
        }
        before = entries.size();
    }
}
