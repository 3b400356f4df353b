/*
 * Checks the unpacking of a release archive and the decoding of its manifest. The tests write a
 * small compressed tar, often with one thing wrong, and unpack it into a destination that must not
 * be there yet. A good archive gives its files with normalised permissions; a bad one raises
 * PackageError and leaves no half-filled folder behind. The bounds on size, entries and free space
 * are passed in, so they can be reached without large files or a full disk.
 */
#include "core/update/ReleasePackage.h"
#include "support/FileSizeLimit.h"
#include "support/ReleaseFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sorvane::core;
using sorvane::testing::ArchiveEntry;
namespace fs = std::filesystem;

class ReleasePackageTest : public ::testing::Test {
protected:
    sorvane::testing::TempFolder scratch;
    const fs::path archive = scratch / "package.tar.gz";
    const fs::path destination = scratch / "unpacked";

    // The mask keeps the set-user-id, set-group-id and sticky bits, so one that survived unpacking
    // would show. The struct is zeroed, so a missing file gives 0 and fails the comparison.
    int mode(const std::string& name) {
        struct stat info {};
        ::stat((destination / name).c_str(), &info);
        return info.st_mode & 07777;
    }
};

TEST_F(ReleasePackageTest, UnpacksFoldersAndFilesKeepingOnlyTheExecutableBit) {
    // Names come with and without ./, and resources/nlp has no folder entry of its own, so it must
    // be created on the way. Modes end up as 0755 or 0644: 04777 loses its set-user-id bit and the
    // write access for others, while 0600 is widened to 0644.
    sorvane::testing::writeTarGz(archive, {
                                              {"./", "", 0755, ArchiveEntry::Kind::folder},
                                              {"./sorvane", "#!/bin/sh\n", 04777},
                                              {"./release.json", "{}", 0666},
                                              {"resources/nlp/en.txt", "words", 0600},
                                              {"./resources/empty/", "", 0700, ArchiveEntry::Kind::folder},
                                          });
    ReleasePackage::unpack(archive, destination);
    EXPECT_EQ(sorvane::testing::readFile(destination / "sorvane"), "#!/bin/sh\n");
    EXPECT_EQ(sorvane::testing::readFile(destination / "resources/nlp/en.txt"), "words");
    EXPECT_TRUE(fs::is_directory(destination / "resources/empty"));
    EXPECT_EQ(mode("sorvane"), 0755);
    EXPECT_EQ(mode("release.json"), 0644);
    EXPECT_EQ(mode("resources/nlp/en.txt"), 0644);
    // Appending an empty name yields the destination folder itself.
    EXPECT_EQ(mode(""), 0755);
}

TEST_F(ReleasePackageTest, RefusesDangerousOrDamagedArchivesAndLeavesNothing) {
    // resources/../../evil goes down one level and up two, so it would land beside the
    // destination, where the last check looks for it. Some cases begin with a good entry, so
    // whatever was unpacked before the bad one has to be removed again.
    struct Case {
        const char* name;
        std::vector<ArchiveEntry> entries;
    } cases[] = {
        {"a link", {{"./sorvane", "a", 0755}, {"./resources", "/etc", 0777, ArchiveEntry::Kind::symlink}}},
        {"a name climbing out", {{"./sorvane", "a"}, {"../evil", "x"}}},
        {"a name climbing out in the middle", {{"resources/../../evil", "x"}}},
        {"an absolute name", {{"/tmp/evil", "x"}}},
        {"nothing in it", {}},
        {"the same file twice", {{"a", "1"}, {"a", "2"}}},
    };
    for (const auto& c : cases) {
        sorvane::testing::writeTarGz(archive, c.entries);
        EXPECT_THROW(ReleasePackage::unpack(archive, destination), PackageError) << c.name;
        EXPECT_FALSE(fs::exists(destination)) << c.name;
        EXPECT_FALSE(fs::exists(scratch / "evil")) << c.name;
    }
}

TEST_F(ReleasePackageTest, RefusesBytesThatAreNoWholePackage) {
    // Half of the compressed bytes still begin like a proper package, so the damage shows only
    // while reading on.
    sorvane::testing::writeTarGz(archive, {{"./sorvane", std::string(200000, 'x'), 0755}});
    const std::string whole = sorvane::testing::readFile(archive);
    for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::string>>{
             {"truncated", whole.substr(0, whole.size() / 2)},
             {"not compressed", std::string(4096, 'x')},
             {"empty file", ""},
         }) {
        scratch.write("package.tar.gz", bytes);
        EXPECT_THROW(ReleasePackage::unpack(archive, destination), PackageError) << name;
        EXPECT_FALSE(fs::exists(destination)) << name;
    }
    EXPECT_THROW(ReleasePackage::unpack(scratch / "missing.tar.gz", destination), PackageError);
}

TEST_F(ReleasePackageTest, RefusesADestinationInTheWay) {
    sorvane::testing::writeTarGz(archive, {{"a", "1"}});
    fs::create_directory(destination);
    // The file proves that a refused call neither overwrites nor clears away a folder it did not
    // create.
    scratch.write("unpacked/keep", "mine");
    EXPECT_THROW(ReleasePackage::unpack(archive, destination), PackageError);
    EXPECT_EQ(scratch.read("unpacked/keep"), "mine");
}

TEST_F(ReleasePackageTest, AFullDiskFailsTheUnpackingAndRemovesWhatWasWritten) {
    sorvane::testing::writeTarGz(archive, {{"small", "1"}, {"big", std::string(1 << 20, 'b')}});
    {
        // The limit is 65536 bytes and big has 1048576, so small fits and big fails while it is
        // being written. The block confines the limit to the unpacking.
        const sorvane::testing::FileSizeLimit fullDisk(64 * 1024);
        try {
            ReleasePackage::unpack(archive, destination);
            ADD_FAILURE() << "unpacked despite the full disk";
        } catch (const PackageError& e) {
            // PackageError has many causes, so the text is checked too; a refusal for another
            // reason would otherwise pass.
            EXPECT_NE(std::string(e.what()).find("cannot write"), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(fs::exists(destination));
}

TEST(ReleaseManifest, DecodesTheFourMembersAndAValidVersion) {
    const auto m = ReleaseManifest::decode(nlohmann::json::parse(sorvane::testing::manifestJson("0.2.0")));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (ReleaseManifest{"0.2.0", "7", "standard", "x86_64"}));
    EXPECT_EQ(ReleaseManifest::decode(m->encode()), m);
    // Refused are a missing architecture, the version "v2", a version given as a number instead of
    // a string, and an array in place of an object.
    for (const char* text :
         {R"({"version": "0.2.0", "build": "7", "edition": "standard"})",
          R"({"version": "v2", "build": "7", "edition": "standard", "architecture": "x"})",
          R"({"version": 2, "build": "7", "edition": "standard", "architecture": "x"})", R"(["0.2.0"])"})
        EXPECT_FALSE(ReleaseManifest::decode(nlohmann::json::parse(text))) << text;
}

// A small signed package must not inflate without bound: the unpacked size, the number of entries and
// the free space to keep are bounded like a model archive's, and what was written is removed.
TEST_F(ReleasePackageTest, EachBoundStopsTheUnpackingAndRemovesWhatWasWritten) {
    // 3 MB of zeros compress to under 64 KB, so the size of the archive says nothing about what it
    // unpacks to.
    sorvane::testing::writeTarGz(
        archive,
        {{"./sorvane", "p", 0755}, {"resources/zeros", std::string(3 << 20, '\0')}, {"resources/more", "x"}});
    ASSERT_LT(fs::file_size(archive), 64u * 1024) << "the package is far smaller than what it unpacks to";
    // Replaces the query for free space and reports 2^40 bytes, so the disk of the test machine
    // has no influence.
    const auto plenty = [](const fs::path&) { return std::optional<std::uint64_t>(std::uint64_t(1) << 40); };
    // The limits are, in order, the largest unpacked size, the number of entries, the free space
    // to keep and the function that reports free space. Each case tightens one and leaves the rest
    // wide: 3 MB against 1 MB, three entries against two, or 1000 bytes free where 1 MB has to
    // remain.
    struct Case {
        const char* name;
        ReleasePackage::UnpackLimits limits;
        const char* message;
    } cases[] = {
        {"size", {1 << 20, 100, 0, plenty}, "unpacks to more than 1 MB"},
        {"entries", {std::uint64_t(1) << 30, 2, 0, plenty}, "more than 2 entries"},
        {"free space at the start",
         {std::uint64_t(1) << 30, 100, 1 << 20,
          [](const fs::path&) { return std::optional<std::uint64_t>(1000); }},
         "too full"},
        {"free space while writing",
         {std::uint64_t(1) << 30, 100, 1 << 20,
          [calls = std::make_shared<int>(0)](const fs::path&) {
              // The first call reports plenty, so the check at the start passes and a later one
              // has to stop the unpacking. The counter sits behind a shared_ptr so that copies of
              // the lambda count together.
              return std::optional<std::uint64_t>(++*calls == 1 ? std::uint64_t(1) << 40 : 1000);
          }},
         "too full"},
    };
    for (const auto& c : cases) {
        try {
            ReleasePackage::unpack(archive, destination, c.limits);
            ADD_FAILURE() << c.name << ": unpacked";
        } catch (const PackageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_FALSE(fs::exists(destination)) << c.name;
    }
    // The counterpart that has to succeed: 3 MB and two bytes under a bound of 4 MB, and three
    // entries under a bound of three. The bound is therefore inclusive, and the folder resources,
    // which has no entry, does not count.
    ReleasePackage::unpack(archive, destination, {std::uint64_t(4) << 20, 3, 1 << 20, plenty});
    EXPECT_EQ(fs::file_size(destination / "resources/zeros"), 3u << 20);
}
