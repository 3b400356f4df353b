/*
 * Builds small archives with Python's tarfile module, hands them to TarGz and checks which entry
 * names it accepts, what it writes and which archives it refuses with an ArchiveError. The path
 * cases are plain string checks; the others share a fixture whose scratch folder holds the
 * generated script, the archive and the target folder out. Every archive() call overwrites the
 * same a.tar.gz, so a test must finish with one archive before it makes the next. python3 has to
 * be on the PATH.
 */
#include "worker/TarGz.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sorvane::worker;
namespace fs = std::filesystem;

namespace {

// The process id keeps test processes running side by side out of each other's folder; within one
// process the tests reuse the path, which is why SetUp clears it first.
struct ArchiveFixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("sorvane-targz-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs python tarfile code with `t` open for writing on dir/a.tar.gz.
    fs::path archive(const std::string& body, const std::string& mode = "w:gz") {
        const fs::path path = dir / "a.tar.gz";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // make.py before python3 reads it.
        std::ofstream(dir / "make.py")
            << "import tarfile, io\n"
            << "def add(t, name, data=b'x', kind=tarfile.REGTYPE, link=''):\n"
            << "    i = tarfile.TarInfo(name); i.type = kind; i.linkname = link\n"
            << "    i.size = len(data) if kind == tarfile.REGTYPE else 0\n"
            << "    t.addfile(i, io.BytesIO(data) if kind == tarfile.REGTYPE else None)\n"
            << "t = tarfile.open('" << path.string() << "', '" << mode << "')\n"
            << body << "\nt.close()\n";
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value.
        EXPECT_EQ(std::system(("python3 " + (dir / "make.py").string()).c_str()), 0);
        return path;
    }
};

} // namespace

TEST(TarGzPaths, OnlyRelativePathsWithoutParentStepsAreSafe) {
    // An empty expected path means the name is refused. Backslashes count as separators here
    // although POSIX would take a\..\evil as one file name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"model/en-us/mdef", "model/en-us/mdef"},
        {"./model//dict", "model/dict"},
        {"a/./b/", "a/b"},
        {"../evil", ""},
        {"model/../../evil", ""},
        {"/etc/passwd", ""},
        {"a\\..\\evil", ""},
        {"", ""},
        {".", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(TarGz::safeRelativePath(name), fs::path(expected)) << name;
}

TEST_F(ArchiveFixture, ExtractsFilesFoldersAndLongNames) {
    // These 165 characters don't fit the 100-byte name field of a tar header, so tarfile puts the
    // full name in an extra record before the entry.
    const std::string longName = "model/" + std::string(150, 'n') + "/file.txt";
    const auto a = archive("add(t, 'model/', kind=tarfile.DIRTYPE)\n"
                           "add(t, './model/en-us/mdef', b'acoustic')\n"
                           "add(t, '" +
                           longName + "', b'long')\n");
    TarGz::extract(a, dir / "out");
    std::ifstream mdef(dir / "out" / "model" / "en-us" / "mdef");
    std::string content;
    mdef >> content;
    EXPECT_EQ(content, "acoustic");
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / longName));
}

TEST_F(ArchiveFixture, RefusesLinksEscapesAndBrokenArchives) {
    struct Case {
        std::string body;
        std::string mode;
        std::string messagePart;
    };
    const std::vector<Case> cases = {
        {"add(t, 'model/link', kind=tarfile.SYMTYPE, link='/etc')", "w:gz", "link or special file"},
        {"add(t, 'model/hard', kind=tarfile.LNKTYPE, link='../x')", "w:gz", "link or special file"},
        {"add(t, 'model/ok')\nadd(t, '../outside')", "w:gz", "outside the model folder"},
        {"add(t, '/abs/outside')", "w:gz", "outside the model folder"},
        {"add(t, 'x' * 120 + '/../../outside')", "w:gz",
         "outside the model folder"}, // a long name in a pax header
        {"add(t, 'model/ok')", "w", "not a gzip-compressed archive"},
    };
    for (const auto& c : cases) {
        // Files an earlier case extracted, such as model/ok, must not be there for the next one.
        fs::remove_all(dir / "out");
        const auto a = archive(c.body, c.mode);
        try {
            TarGz::extract(a, dir / "out");
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(dir / "outside"));
        EXPECT_FALSE(fs::exists(dir / "out" / "link"));
    }
}

TEST_F(ArchiveFixture, TruncatedAndEmptyArchivesAreErrors) {
    const auto a = archive("add(t, 'model/big', b'y' * 100000)");
    const auto size = fs::file_size(a);
    fs::resize_file(a, size / 2);
    EXPECT_THROW(TarGz::extract(a, dir / "out"), ArchiveError);

    // A body of pass adds no entry: the gzip and tar framing is complete, yet an archive without
    // content still has to throw.
    const auto empty = archive("pass");
    EXPECT_THROW(TarGz::extract(empty, dir / "out"), ArchiveError);
}
