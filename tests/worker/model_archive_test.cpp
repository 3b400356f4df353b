/*
 * Unpacks archives built in a scratch folder and checks both what lands in the staging folder and
 * what is refused. Most checks are repeated for the list of formats, because the rules must not
 * depend on how an archive is packed. The fixture turns exceptions into text for comparison, and
 * its limits can be replaced before a call. A refusal has to remove the staging folder, including
 * whatever was written before the bad entry was met.
 */
#include "support/TempFolder.h"
#include "support/TestArchive.h"
#include "worker/ModelArchive.h"

#include <atomic>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane::worker;
using nlohmann::json;
using sorvane::testing::archiveFormats;
using sorvane::testing::makeArchive;
using ::testing::AnyOf;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

struct ModelArchiveTest : ::testing::Test {
    const sorvane::testing::TempFolder scratch;
    const fs::path dir = scratch.path();
    // Members are initialised in order, so the scratch folder has to come first. This one is not
    // const because a test moves it below a linked folder.
    fs::path staging = dir / "models" / ".model.unpacking";
    DiskLimits limits;

    // Only the parent is made here; the staging folder itself is left for the unpacking to create.
    void SetUp() override { fs::create_directories(dir / "models"); }

    // Gives nothing when the format cannot hold one of the entries. The name depends on the format
    // alone, so archives of one format share a path.
    std::optional<fs::path> archive(const std::string& format, const json& entries) {
        return makeArchive(dir / ("a." + format), format, entries);
    }

    // The message of the ArchiveError or DiskLimitError the unpacking throws; "" when it succeeds.
    std::string unpackError(const fs::path& a) {
        try {
            ModelArchive::unpack(a, staging, limits);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // A missing file reads as an empty text, just like an empty one, so an expected empty file
    // needs a check that it exists.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static unsigned mode(const fs::path& p) {
        // Zeroed, so a failed lstat gives mode 0, which matches no expected mode. lstat looks at a
        // link itself and not at its target.
        struct stat st {};
        ::lstat(p.c_str(), &st);
        // The mask keeps the set-user, set-group and sticky bits too, so comparing with 0700 or
        // 0600 also shows that none of them is set.
        return st.st_mode & 07777;
    }
};

} // namespace

TEST_F(ModelArchiveTest, UnpacksFilesFoldersAndLongNamesInEveryFormat) {
    // The folder part has 156 characters, one more than the 155-byte prefix field of a plain tar
    // header holds, so a tar needs an extended record for this name.
    const std::string longName = "model/" + std::string(150, 'n') + "/file.txt";
    // The first entry is the staging folder itself. The folder "model/en-us" has no entry, so
    // unpacking must create missing parents.
    const json entries = {{{"name", "./"}, {"kind", "dir"}},
                          {{"name", "model/"}, {"kind", "dir"}},
                          {{"name", "./model/en-us/mdef"}, {"data", "acoustic"}},
                          {{"name", longName}, {"data", "long"}},
                          {{"name", "model/empty"}, {"data", ""}}};
    for (const char* format : archiveFormats) {
        SCOPED_TRACE(format);
        // A staging folder left from before is replaced.
        fs::create_directories(staging / "stale");
        ASSERT_EQ(unpackError(*archive(format, entries)), "");
        EXPECT_EQ(read(staging / "model" / "en-us" / "mdef"), "acoustic");
        EXPECT_EQ(read(staging / longName), "long");
        EXPECT_TRUE(fs::is_regular_file(staging / "model" / "empty"));
        EXPECT_FALSE(fs::exists(staging / "stale"));
        // Private, and never executable, whatever the archive says.
        EXPECT_EQ(mode(staging), 0700u);
        EXPECT_EQ(mode(staging / "model"), 0700u);
        EXPECT_EQ(mode(staging / "model" / "en-us" / "mdef"), 0600u);
    }
}

TEST_F(ModelArchiveTest, AModelsFolderReachedThroughALinkIsFine) {
    // Users link folders of their home elsewhere; only links inside the archive are refused.
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
    staging = dir / "linked" / ".model.unpacking";
    ASSERT_EQ(unpackError(*archive("tar.gz", json{{{"name", "model/dict"}, {"data", "words"}}})), "");
    // Reads through the real folder, which shows that the files arrived behind the link.
    EXPECT_EQ(read(dir / "elsewhere" / ".model.unpacking" / "model" / "dict"), "words");
}

TEST_F(ModelArchiveTest, RefusesLinksSpecialFilesAndEscapesInEveryFormatThatHoldsThem) {
    // Lies within the scratch folder, so a file that escaped this way would be found by the check
    // below.
    const fs::path absolute = dir / "absolute-escaped.txt";
    struct Case {
        json entries;
        std::string messagePart;
    };
    // Some rows begin with an ordinary file, so something may already be written when the bad
    // entry is met. Backslashes count as separators even though Linux allows them in names. The
    // name of 5000 characters is beyond the Linux path limit of 4096 and is refused with the same
    // message as an escape.
    const std::vector<Case> cases = {
        {{{{"name", "model/link"}, {"kind", "symlink"}, {"link", "/etc"}}}, "link or special file"},
        {{{{"name", "model/ok"}}, {{"name", "model/hard"}, {"kind", "hardlink"}, {"link", "model/ok"}}},
         "link or special file"},
        {{{{"name", "model/fifo"}, {"kind", "fifo"}}}, "link or special file"},
        {{{{"name", "model/null"}, {"kind", "chardev"}}}, "link or special file"},
        {{{{"name", "model/disk"}, {"kind", "blockdev"}}}, "link or special file"},
        {{{{"name", "model/ok"}}, {{"name", "../escaped.txt"}}}, "outside the model folder"},
        {{{{"name", "model/../../escaped.txt"}}}, "outside the model folder"},
        {{{{"name", absolute.string()}}}, "outside the model folder"},
        // A long name carried in a pax header or a GNU long-name record.
        {{{{"name", std::string(120, 'x') + "/../../../escaped.txt"}}}, "outside the model folder"},
        {{{{"name", "model\\..\\..\\escaped.txt"}}}, "outside the model folder"},
        {{{{"name", "model/" + std::string(5000, 'n')}}}, "outside the model folder"},
        {{{{"name", "model/file"}}, {{"name", "model/file/inside"}}}, "runs through a file"},
    };
    for (const char* format : archiveFormats) {
        for (const auto& c : cases) {
            // Cut to 200 characters, as one of the names alone has thousands.
            SCOPED_TRACE(std::string(format) + " " + c.entries.dump().substr(0, 200));
            const auto a = archive(format, c.entries);
            if (!a) continue; // a zip has no hard links or FIFOs
            // The text after the check is evaluated only on failure, when it unpacks once more to
            // show the actual message.
            EXPECT_NE(unpackError(*a).find(c.messagePart), std::string::npos) << unpackError(*a);
            EXPECT_FALSE(fs::exists(staging)) << "the staging folder is removed";
            // From the staging folder, "../escaped.txt" would land in "models", and the long name
            // with its three steps up would land one folder higher, so both places are checked.
            EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
            EXPECT_FALSE(fs::exists(dir / "models" / "escaped.txt"));
            EXPECT_FALSE(fs::exists(absolute));
        }
    }
}

TEST_F(ModelArchiveTest, RefusesWhatIsNotAnArchiveAndDamagedOrEmptyArchives) {
    std::ofstream(dir / "plain.txt") << "this is not an archive";
    EXPECT_NE(unpackError(dir / "plain.txt").find("not a model archive"), std::string::npos);
    EXPECT_NE(unpackError(dir / "missing.tar.gz").find("cannot be read"), std::string::npos);
    for (const char* format : archiveFormats) {
        SCOPED_TRACE(format);
        // Half of an uncompressed archive still holds the entry's header but ends inside its data.
        const auto truncated = archive(format, json{{{"name", "model/big"}, {"size", 100000}}});
        fs::resize_file(*truncated, fs::file_size(*truncated) / 2);
        // Compressed ones already fail when libarchive reads ahead to recognise the format.
        EXPECT_THAT(unpackError(*truncated), AnyOf(HasSubstr("damaged"), HasSubstr("cannot be read")));
        EXPECT_FALSE(fs::exists(staging));

        // A valid archive without entries is refused as well, since it would give an empty model.
        const auto empty = archive(format, json::array());
        EXPECT_THAT(unpackError(*empty), HasSubstr("the archive is empty"));
        EXPECT_FALSE(fs::exists(staging));
    }
}

TEST_F(ModelArchiveTest, TheUnpackedModelIsBoundedInSizeEntriesAndFreeSpace) {
    struct Case {
        const char* what;
        std::uint64_t maxModelBytes;
        std::uint64_t maxEntries;
        int lowAfterCalls; // the free space falls below what must stay free after this many looks
        json entries;
        DiskLimitError::Kind kind;
    };
    const std::uint64_t mib = 1 << 20;
    // Each row puts only one bound within reach. Two entries of 400 bytes make 800 and fit under
    // 1000, and the third makes 1200. The folder counts as an entry, so three files beside it make
    // 4 where 3 are allowed. The last row writes 3 MiB so that the free space is looked at again
    // on the way.
    const std::vector<Case> cases = {
        {"one entry declares more than the ceiling",
         1000,
         100,
         -1,
         {{{"name", "m/big"}, {"size", 5000}}},
         DiskLimitError::Kind::tooLarge},
        {"entries add up past the ceiling",
         1000,
         100,
         -1,
         {{{"name", "m/a"}, {"size", 400}},
          {{"name", "m/b"}, {"size", 400}},
          {{"name", "m/c"}, {"size", 400}}},
         DiskLimitError::Kind::tooLarge},
        {"too many entries",
         mib,
         3,
         -1,
         {{{"name", "m/"}, {"kind", "dir"}}, {{"name", "m/a"}}, {{"name", "m/b"}}, {{"name", "m/c"}}},
         DiskLimitError::Kind::tooLarge},
        {"too little free space before writing",
         8 * mib,
         100,
         0,
         {{{"name", "m/a"}, {"size", 5000}}},
         DiskLimitError::Kind::diskFull},
        {"the free space runs out while writing",
         8 * mib,
         100,
         1,
         {{{"name", "m/a"}, {"size", 3 * mib}}},
         DiskLimitError::Kind::diskFull},
    };
    for (const char* format : archiveFormats) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(format) + ": " + c.what);
            // Shared with the function below, which stays in the fixture's limits after this round
            // ends.
            auto looks = std::make_shared<std::atomic<int>>(0);
            limits.maxModelBytes = c.maxModelBytes;
            limits.maxEntries = c.maxEntries;
            limits.keepFreeBytes = 100 * mib;
            limits.freeSpace = [looks,
                                low = c.lowAfterCalls](const fs::path&) -> std::optional<std::uint64_t> {
                // n is the number of earlier looks, so 0 fails the first look and 1 the second.
                // The low answer is one byte under the reserve, the other a full tebibyte.
                const int n = (*looks)++;
                return low >= 0 && n >= low ? 100 * mib - 1 : std::uint64_t(1) << 40;
            };
            try {
                ModelArchive::unpack(*archive(format, c.entries), staging, limits);
                // Reached only when nothing was thrown. An exception of another type is not caught
                // here and fails the test.
                ADD_FAILURE() << "accepted";
            } catch (const DiskLimitError& e) {
                EXPECT_EQ(e.kind(), c.kind) << e.what();
            }
            EXPECT_FALSE(fs::exists(staging));
            if (c.lowAfterCalls > 0) {
                EXPECT_GT(looks->load(), c.lowAfterCalls) << "measured again while writing";
            }
        }
    }
}

TEST_F(ModelArchiveTest, AnEntryHoldingMoreThanItsHeaderDeclaresIsRefused) {
    // A zip states each entry's size in its headers; the deflated data may hold more.
    const auto a = archive("zip", json{{{"name", "m/a"}, {"size", 50000}, {"declare", 100}}});
    // The message gives the declared 100 bytes, not the 50000 really held, so the count must be
    // checked while the data is written.
    EXPECT_THAT(unpackError(*a), HasSubstr("m/a holds more than the 100 bytes its header declares"));
    EXPECT_FALSE(fs::exists(staging));
}
