// The data files' mechanics: private modes, reading only regular files without blocking, writing
// through symbolic links, refusing what others planted in a shared folder, cleaning up after interrupted
// saves, set-aside copies that are never overwritten, and strict JSON documents.

#include "core/base/DataFiles.h"
#include "core/base/JsonFiles.h"
#include "support/TempFolder.h"

#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane::core;
using sorvane::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask 07777 keeps
// the set-id and sticky bits too, so expecting 0700u also proves that none of them is set. A
// failed lstat records a failure without stopping the test, and the zeroed struct then gives mode
// 0.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A blocked open() of a FIFO would hang the test forever; the alarm interrupts it (no SA_RESTART), so
// a regression fails instead of stalling the run.
class Watchdog {
public:
    // A process has a single alarm timer, so two of these alive at once would cancel each other's
    // deadline.
    Watchdog() {
        struct sigaction action {};
        // The handler has nothing to do but must exist: the default action of SIGALRM ends the
        // process, while a handled signal makes a blocked open() return with EINTR.
        action.sa_handler = [](int) {};
        ::sigaction(SIGALRM, &action, &previous_);
        ::alarm(30);
    }
    // The alarm is cancelled before the old action returns; in the other order a late SIGALRM
    // could meet the default action and end the whole test run.
    ~Watchdog() {
        ::alarm(0);
        ::sigaction(SIGALRM, &previous_, nullptr);
    }

private:
    struct sigaction previous_ {};
};

// Turns the outcome of a read into a comparable value: the code of the filesystem_error, or an
// empty code when the read succeeds. An exception of another type passes through and fails the
// test.
std::error_code readError(const fs::path& file) {
    try {
        DataFiles::read(file);
    } catch (const fs::filesystem_error& e) {
        return e.code();
    }
    return {};
}

} // namespace

TEST(DataFiles, FoldersAre0700AndFiles0600) {
    TempFolder folder;
    // Neither folder on this path exists yet, so the save has to create both as well as the file.
    const auto file = folder / "home/Sorvane/rules.json";
    DataFiles::writeAtomically(file, "{}");
    EXPECT_EQ(modeOf(folder / "home"), 0700u);
    EXPECT_EQ(modeOf(folder / "home/Sorvane"), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);

    // A file left group- and world-readable becomes private on its next save; an existing folder keeps
    // the mode the user gave it.
    ::chmod(file.c_str(), 0644);
    ::chmod((folder / "home").c_str(), 0750);
    DataFiles::writeAtomically(file, "{\"a\":1}");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(folder / "home"), 0750u);

    DataFiles::createFolders(folder / "a/b/c");
    EXPECT_EQ(modeOf(folder / "a/b/c"), 0700u);
    // A plain file stands where a parent folder is needed, so creating the folder below it has to
    // throw and not pass silently.
    folder.write("blocker", "");
    EXPECT_THROW(DataFiles::createFolders(folder / "blocker/x"), fs::filesystem_error);
}

TEST(DataFiles, ReadsOnlyRegularFilesAndNeverBlocks) {
    TempFolder folder;
    // The explicit length 3 keeps the NUL and the b after it; without it the string would end at
    // "a". Reading must return all three bytes.
    folder.write("plain.json", std::string("a\0b", 3));
    EXPECT_EQ(DataFiles::read(folder / "plain.json"), std::string("a\0b", 3));
    // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would wait
    // without end.
    ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
    ::mkdir((folder / "folder.json").c_str(), 0700);
    ::symlink("plain.json", (folder / "link.json").c_str());

    // Starts after the set-up and lives to the end of the test, so its 30 seconds cover the reads
    // below.
    const Watchdog watchdog;
    EXPECT_EQ(readError(folder / "fifo.json"), DataFiles::notRegularFile());
    // These two compare against the portable std::errc conditions, whereas a FIFO has no errno of
    // its own to match and is told apart by notRegularFile().
    EXPECT_EQ(readError(folder / "folder.json"), std::errc::is_a_directory);
    EXPECT_EQ(readError(folder / "missing.json"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(DataFiles::read(folder / "link.json"), std::string("a\0b", 3));
    EXPECT_EQ(DataFiles::notRegularFile().message(), "not a regular file");
}

TEST(DataFiles, SavingThroughASymbolicLinkReplacesItsTarget) {
    TempFolder folder;
    fs::create_directories(folder / "synced");
    folder.write("synced/rules.json", "old");
    fs::create_directories(folder / "home");
    ::symlink("../synced/rules.json", (folder / "home/rules.json").c_str());          // relative
    ::symlink((folder / "home/rules.json").c_str(), (folder / "home/alias").c_str()); // a chain
    ::symlink("../synced/new.json", (folder / "home/dangling.json").c_str());

    // The path goes from alias to home/rules.json to ../synced/rules.json. The last step is
    // relative to the folder holding the link, home, and not to the working directory. Both links
    // must survive: a rename onto the given path would put a plain file in place of alias and
    // leave the synced file old.
    DataFiles::writeAtomically(folder / "home/alias", "new");
    EXPECT_TRUE(fs::is_symlink(folder / "home/rules.json"));
    EXPECT_TRUE(fs::is_symlink(folder / "home/alias"));
    EXPECT_EQ(folder.read("synced/rules.json"), "new");
    EXPECT_EQ(modeOf(folder / "synced/rules.json"), 0600u);

    // A link whose target does not exist yet creates the target.
    DataFiles::writeAtomically(folder / "home/dangling.json", "made");
    EXPECT_TRUE(fs::is_symlink(folder / "home/dangling.json"));
    EXPECT_EQ(folder.read("synced/new.json"), "made");

    ::symlink("loop", (folder / "home/loop").c_str());
    // The link names itself, so following it never reaches a file. The save has to give up with an
    // error and leave the link as it was.
    EXPECT_THROW(DataFiles::writeAtomically(folder / "home/loop", "x"), fs::filesystem_error);
    EXPECT_TRUE(fs::is_symlink(folder / "home/loop"));
}

// A file in a shared, sticky folder: what another user planted there is neither followed nor replaced.
TEST(DataFiles, OwnFilesInASharedFolderRefuseLinksAndOtherUsersFiles) {
    TempFolder folder;
    // The chmod after mkdir is needed because mkdir filters its mode through the umask, which
    // could take write permission from the group and others.
    const fs::path shared = folder / "shared";
    ::mkdir(shared.c_str(), 0700);
    ::chmod(shared.c_str(), 01777);
    folder.write("victim", "victim");
    ::symlink((folder / "victim").c_str(), (shared / "status.json").c_str());
    ::mkfifo((shared / "fifo.json").c_str(), 0600);

    // An empty code means that the write succeeded, so comparing with std::error_code() below
    // asserts success.
    const auto writeError = [](const fs::path& file) {
        try {
            DataFiles::writeOwnFile(file, "{}");
        } catch (const fs::filesystem_error& e) {
            return e.code();
        }
        return std::error_code();
    };
    // Unlike writeAtomically, writeOwnFile must not follow a link. The expected condition is
    // ELOOP, which open() gives for a link under O_NOFOLLOW, and the victim's contents show that
    // nothing was written through it.
    EXPECT_EQ(writeError(shared / "status.json"), std::errc::too_many_symbolic_link_levels);
    EXPECT_EQ(folder.read("victim"), "victim");
    EXPECT_TRUE(fs::is_symlink(shared / "status.json"));
    EXPECT_EQ(writeError(shared / "fifo.json"), DataFiles::notRegularFile());

    // A new file is private to this user, and replacing it keeps it so.
    EXPECT_EQ(writeError(shared / "own.json"), std::error_code());
    EXPECT_EQ(modeOf(shared / "own.json"), 0600u);
    ::chmod((shared / "own.json").c_str(), 0644);
    EXPECT_EQ(writeError(shared / "own.json"), std::error_code());
    EXPECT_EQ(modeOf(shared / "own.json"), 0600u);
    EXPECT_NO_THROW(DataFiles::checkOwnFile(shared / "own.json"));

    // Another user's file (the ownership needs root to set up).
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    // Past the skip the process runs as root, so this id belongs to a different user than the one
    // writing.
    const uid_t other = 65534;
    folder.write("shared/theirs.json", "theirs");
    ASSERT_EQ(::chown((shared / "theirs.json").c_str(), other, other), 0);
    // lchown changes the link itself; chown would follow it and give away the victim file instead.
    ASSERT_EQ(::lchown((shared / "status.json").c_str(), other, other), 0);
    // Root's permissions would allow this write, so the refusal has to come from a check of the
    // owner and not from the file mode.
    EXPECT_EQ(writeError(shared / "theirs.json"), std::errc::operation_not_permitted);
    EXPECT_EQ(folder.read("shared/theirs.json"), "theirs");
    EXPECT_EQ(writeError(shared / "status.json"), std::errc::too_many_symbolic_link_levels);
    EXPECT_EQ(folder.read("victim"), "victim");
    EXPECT_THROW(DataFiles::checkOwnFile(shared / "theirs.json"), fs::filesystem_error);
}

TEST(DataFiles, StaleTemporariesAreRemovedAndNothingElse) {
    TempFolder folder;
    // Only the first two are leftovers of history.json: its name with a leading dot, then a dot
    // and six letters or digits. "abc" is too short, "a-b_c!" has six characters but not the right
    // ones, and .rules.json.a1B2c3 belongs to another file. The folder made below has a fitting
    // six-letter ending, so only its type spares it.
    for (const char* name : {".history.json.a1B2c3", ".history.json.zzzzzz", ".history.json.abc",
                             ".rules.json.a1B2c3", "history.json", ".history.json.a-b_c!"})
        folder.write(name, "x");
    ::mkdir((folder / ".history.json.folder").c_str(), 0700);
    DataFiles::removeStaleTemporaries(folder / "history.json");
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{".history.json.a-b_c!", ".history.json.abc", ".history.json.folder",
                                        ".rules.json.a1B2c3", "history.json"}));
}

TEST(DataFiles, SetAsideNeverOverwritesAnEarlierCopy) {
    TempFolder folder;
    std::vector<fs::path> kept;
    // The rounds normally fall within one second, so names built from the time alone would
    // collide.
    for (const char* contents : {"first", "second", "third"}) {
        folder.write("rules.json", contents);
        const auto name = DataFiles::setAside(folder / "rules.json");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->parent_path(), folder.path());
        kept.push_back(name->filename());
    }
    // However quickly they follow one another, each damaged file keeps its own copy.
    EXPECT_EQ(folder.names().size(), 3u);
    // rfind with position 0 can match only at the start, which makes this a starts-with test.
    EXPECT_EQ(kept[0].string().rfind("rules.json.corrupt-", 0), 0u);
    EXPECT_EQ(folder.read(kept[0]), "first");
    EXPECT_EQ(folder.read(kept[1]), "second");
    EXPECT_EQ(folder.read(kept[2]), "third");

    // With the names of this second and the next ones taken, the copy gets a number of its own.
    TempFolder taken;
    const long long now = std::time(nullptr);
    // Takes the names for now to now + 4, so setAside meets an occupied name even if the clock
    // moves on by up to four seconds before it runs.
    for (long long s = now; s < now + 5; ++s)
        taken.write(DataFiles::corruptName("learned.json", s).string(), "an earlier copy");
    taken.write("learned.json", "damaged");
    const auto name = DataFiles::setAside(taken / "learned.json");
    ASSERT_TRUE(name);
    // The number follows the seconds, as in learned.json.corrupt-1765700000-2, and starts at 2
    // because the unnumbered name counts as the first copy.
    EXPECT_EQ(name->filename().string().substr(name->filename().string().size() - 2), "-2");
    EXPECT_EQ(taken.read(name->filename()), "damaged");
    for (long long s = now; s < now + 5; ++s)
        EXPECT_EQ(taken.read(DataFiles::corruptName("learned.json", s).string()), "an earlier copy");

    // With no file to move the result is empty and nothing is thrown.
    EXPECT_FALSE(DataFiles::setAside(folder / "missing.json"));
    EXPECT_EQ(DataFiles::corruptName("/a/rules.json", 1765700000).string(),
              "/a/rules.json.corrupt-1765700000");
}

TEST(DataFiles, SetAsideOfALinkMovesItsTarget) {
    TempFolder folder;
    fs::create_directories(folder / "synced");
    folder.write("synced/rules.json", "damaged");
    ::symlink((folder / "synced/rules.json").c_str(), (folder / "rules.json").c_str());
    const auto kept = DataFiles::setAside(folder / "rules.json");
    ASSERT_TRUE(kept);
    // The copy stays beside the real file. Moving the link instead would leave the damaged file in
    // place and cut the connection to the synced folder.
    EXPECT_EQ(kept->parent_path(), folder / "synced");
    EXPECT_EQ(folder.read("synced/" + kept->filename().string()), "damaged");
    EXPECT_TRUE(fs::is_symlink(folder / "rules.json")); // the next save writes through it again
}

TEST(JsonFiles, ADocumentIsValidOnlyWhenAllOfItIs) {
    EXPECT_EQ(JsonFiles::parse(" {\"a\" : 1}\n\t ")["a"], 1);
    // The lengths 15 and 8 carry the NUL into the strings. The first seven bytes are a complete
    // document, so a parser that took NUL for the end of its input would wrongly accept both.
    for (const std::string& text : {std::string("{\"a\":1}\0garbage", 15), std::string("{\"a\":1}\0", 8),
                                    std::string("{\"a\":1} x"), std::string("{\"a\":1}{}"), std::string("")})
        EXPECT_THROW(JsonFiles::parse(text), DecodingError) << text;
}

TEST(JsonFiles, LoadingReportsWhatItFound) {
    // Stands in for a real document type: decode parses only to throw on bad text and keeps the
    // raw text, so an empty text below shows that a default Doc came back.
    struct Doc {
        std::string text;
        static Doc decode(std::string_view text) {
            JsonFiles::parse(text);
            return {std::string(text)};
        }
    };
    TempFolder folder;
    JsonFiles::LoadReport report;

    // One report serves all the loads in this test, so each load has to set the state afresh.
    JsonFiles::loadOrSetAside<Doc>(folder / "doc.json", report);
    EXPECT_EQ(report.state, JsonFiles::LoadReport::State::missing);
    EXPECT_TRUE(report.mayReplace());

    folder.write("doc.json", "[1]");
    // The six-character ending marks it as a leftover of doc.json. Its cut-off contents must be
    // neither loaded nor set aside, just removed.
    folder.write(".doc.json.Xy12Zq", "[1, 2"); // what a killed save left
    EXPECT_EQ(JsonFiles::loadOrSetAside<Doc>(folder / "doc.json", report).text, "[1]");
    EXPECT_EQ(report.state, JsonFiles::LoadReport::State::loaded);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"doc.json"});

    folder.write("doc.json", "[1");
    EXPECT_EQ(JsonFiles::loadOrSetAside<Doc>(folder / "doc.json", report).text, "");
    EXPECT_EQ(report.state, JsonFiles::LoadReport::State::setAside);
    EXPECT_EQ(report.keptAs.parent_path(), folder.path());
    EXPECT_EQ(folder.read(report.keptAs.filename()), "[1");
    // Replacing is allowed again because the damaged bytes now live under another name.
    EXPECT_TRUE(report.mayReplace());

    // Something that exists but cannot be read must never be replaced by the next save.
    ::mkfifo((folder / "doc.json").c_str(), 0600);
    const Watchdog watchdog;
    // A FIFO is neither missing nor damaged, so it must stay where it is, and mayReplace() turns
    // false to hold back the next save.
    JsonFiles::loadOrSetAside<Doc>(folder / "doc.json", report);
    EXPECT_EQ(report.state, JsonFiles::LoadReport::State::unreadable);
    EXPECT_EQ(report.reason, "not a regular file");
    EXPECT_FALSE(report.mayReplace());
    EXPECT_TRUE(fs::is_fifo(folder / "doc.json"));
}
