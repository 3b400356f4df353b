// User defaults in INI files: values keep their types through the file, hand-written values read as
// text, damaged or unreadable files are never written over, and suite and domain names map to files.

#include "core/settings/StoredValue.h"
#include "platform/ini/IniUserDefaults.h"
#include "support/TempFolder.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace sorvane::platform;
using sorvane::testing::TempFolder;
namespace fs = std::filesystem;
using nlohmann::json;

TEST(IniKeyValueStore, ValuesKeepTheirTypesThroughTheFile) {
    TempFolder folder;
    // The strings "true" and "5" would turn into a Bool and a number if they were written bare,
    // and the long text holds characters that have a meaning of their own in QSettings files.
    const json values[] = {true,
                           false,
                           0,
                           -42,
                           3.5,
                           "fn",
                           "true",
                           "5",
                           "",
                           "@at, a comma; = and \"quotes\"\nand a line break",
                           json::array({1, "a"}),
                           json::object({{"k", "v"}}),
                           nullptr,
                           json::binary({'{', '}', 0, 0xff})};
    {
        // The block ends this store's life before the file is opened again, so the second store
        // can know the values from the file alone.
        IniKeyValueStore store(folder / "quellix/sorvane.conf");
        for (std::size_t i = 0; i < std::size(values); ++i)
            store.setValue("key" + std::to_string(i), values[i]);
    }
    const IniKeyValueStore reopened(folder / "quellix/sorvane.conf");
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const auto value = reopened.value("key" + std::to_string(i));
        // A stored null has to come back as a value that is null, unlike the missing key at the
        // end, which gives no value.
        ASSERT_TRUE(value) << i;
        EXPECT_EQ(*value, values[i]) << i;
        // A Bool stays a Bool and text stays text (numbers compare equal across their kinds).
        if (!values[i].is_number()) {
            EXPECT_EQ(value->type(), values[i].type()) << i;
        }
    }
    // No entry is lost and none is added: the null and the empty text count as keys too.
    EXPECT_EQ(reopened.keys().size(), std::size(values));
    EXPECT_FALSE(reopened.value("missing"));
}

TEST(IniKeyValueStore, HandWrittenValuesReadAsWhatTheySay) {
    TempFolder folder;
    // After C++ unescaping the last line reads copy=\"fn\". QSettings turns that into "fn" with
    // its quotes, which is JSON for the text. The quotes around name are plain INI quoting and
    // vanish, leaving text that is not JSON.
    folder.write("prefs.conf", "[General]\nhotkey=rightOption\nsounds=false\nstep=3\nname=\"quoted text\"\n"
                               "list=a, b\ncopy=\\\"fn\\\"\n");
    const IniKeyValueStore store(folder / "prefs.conf");
    EXPECT_EQ(store.value("hotkey"), json("rightOption")); // not JSON: the text itself
    EXPECT_EQ(store.value("sounds"), json(false));
    EXPECT_EQ(store.value("step"), json(3));
    EXPECT_EQ(store.value("name"), json("quoted text"));
    // QSettings splits an unquoted value at its commas, so it arrives as a list.
    EXPECT_EQ(store.value("list"), json::array({"a", "b"}));
    EXPECT_EQ(store.value("copy"), json("fn")); // what the store itself writes for the text fn
}

TEST(IniKeyValueStore, WritesAtOnceAndRemoves) {
    TempFolder folder;
    IniKeyValueStore store(folder / "a.conf");
    store.setValue("sounds", false);
    // Read while the store is still alive, so the value cannot have waited for the destructor to
    // be written.
    EXPECT_NE(folder.read("a.conf").find("sounds=false"), std::string::npos);
    store.remove("sounds");
    EXPECT_EQ(folder.read("a.conf").find("sounds"), std::string::npos);
    EXPECT_TRUE(store.persistent());
}

TEST(IniKeyValueStore, AnUnreadableFileIsNeverWrittenOver) {
    TempFolder folder;
    // A pipe without a writer stands in for a file that cannot be read; a plain blocking open for
    // reading would hang on it.
    ASSERT_EQ(::mkfifo((folder / "sorvane.conf").c_str(), 0600), 0);
    IniKeyValueStore store(folder / "sorvane.conf"); // opening must not wait for a writer
    EXPECT_FALSE(store.persistent());
    store.setValue("sounds", false);
    EXPECT_EQ(store.value("sounds"), json(false)); // kept for this run
    // Replacing the path with a new file would have left a regular file here.
    EXPECT_TRUE(fs::is_fifo(folder / "sorvane.conf"));
    // Nor may a temporary or set-aside file appear beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"sorvane.conf"});
}

TEST(IniKeyValueStore, AFileThatIsNoIniIsSetAside) {
    TempFolder folder;
    // The section header lacks its closing bracket.
    const std::string damaged = "[General\nsounds=false\n";
    folder.write("sorvane.conf", damaged);
    IniKeyValueStore store(folder / "sorvane.conf");
    EXPECT_TRUE(store.persistent());
    // Nothing is salvaged from the damaged file, not even the line that looks well formed.
    EXPECT_FALSE(store.value("sounds"));
    store.setValue("hotkey", "fn");
    const auto names = folder.names();
    ASSERT_EQ(names.size(), 2u);
    // rfind with position 0 tests whether the name starts with this prefix.
    EXPECT_EQ(names[1].rfind("sorvane.conf.corrupt-", 0), 0u);
    // The damaged content survives byte for byte under the new name, so it can still be recovered
    // by hand.
    EXPECT_EQ(folder.read(names[1]), damaged);
    EXPECT_EQ(IniKeyValueStore(folder / "sorvane.conf").value("hotkey"), json("fn"));
}

TEST(IniUserDefaults, NamesMapToFilesInTheQuellixFolder) {
    TempFolder config;
    IniUserDefaults defaults(config.path());
    EXPECT_EQ(defaults.fileOf("sorvane"), config / "quellix/sorvane.conf");
    defaults.standard()->setValue("a", 1);
    // A suite keeps its full name as the file name, unlike the former domains in the next test,
    // which lose their prefix.
    defaults.suite("com.quellix.sorvane.tests")->setValue("b", 2);
    EXPECT_TRUE(fs::exists(config / "quellix/sorvane.conf"));
    EXPECT_TRUE(fs::exists(config / "quellix/com.quellix.sorvane.tests.conf"));

    // A suite name from the environment may name a file in the folder and nothing anywhere else.
    for (const char* bad : {"", ".", "..", "../../elsewhere", "a/b", "/etc/passwd"})
        EXPECT_EQ(defaults.suite(bad), nullptr) << bad;
}

TEST(IniUserDefaults, FormerDomainsAreReadFromTheirFiles) {
    TempFolder config;
    IniUserDefaults defaults(config.path());
    // A domain without a file gives nothing, which is different from an empty set of preferences.
    EXPECT_FALSE(defaults.persistentDomain("com.quellix.zefo"));
    fs::create_directories(config / "quellix");
    config.write("quellix/zefo.conf", "[General]\nhotkey=\\\"rightOption\\\"\nsounds=false\n");
    const auto zefo = defaults.persistentDomain("com.quellix.zefo");
    ASSERT_TRUE(zefo);
    // The prefix "com.quellix." is cut off and the rest names the file, here zefo.conf; the values
    // are decoded as in a store.
    EXPECT_EQ(*zefo,
              (sorvane::core::BrandMigration::Preferences{{"hotkey", "rightOption"}, {"sounds", false}}));
    // The last part matches an existing file, but the prefix is a different one.
    EXPECT_FALSE(defaults.persistentDomain("com.other.zefo"));
    // Cutting off the prefix here leaves "./zefo", which as a path would reach the existing
    // zefo.conf; a name holding a slash has to be refused.
    EXPECT_FALSE(defaults.persistentDomain("com.quellix../zefo"));
    ::mkfifo((config / "quellix/pelna.conf").c_str(), 0600);
    // A pipe must neither block the call nor count as a domain.
    EXPECT_FALSE(defaults.persistentDomain("com.quellix.pelna"));
}

// A former settings file with a value nested far deeper than any preference (which once overflowed the
// stack when the migration wrote it back): that value reads as absent and every other one is carried over.
TEST(IniUserDefaults, AValueNestedTooDeepReadsAsAbsentAndTheRestMigrates) {
    TempFolder config;
    fs::create_directories(config / "quellix");
    const std::size_t levels = 200000;
    const std::string deep = std::string(levels, '[') + std::string(levels, ']');
    config.write("quellix/zefo.conf",
                 "[General]\nonboardingDone=true\nsounds=false\nnested=" + deep + "\nshallow=[[1]]\n");
    IniUserDefaults defaults(config.path());
    const auto zefo = defaults.persistentDomain("com.quellix.zefo");
    ASSERT_TRUE(zefo);
    EXPECT_FALSE(zefo->contains("nested"));
    const auto standard = defaults.standard();
    sorvane::core::BrandMigration::migrateDefaults({zefo, std::nullopt}, *standard);

    const IniKeyValueStore reopened(config / "quellix/sorvane.conf");
    EXPECT_EQ(reopened.value("onboardingDone"), json(true));
    EXPECT_EQ(reopened.value("sounds"), json(false));
    EXPECT_EQ(reopened.value("shallow"), json::array({json::array({1})}));
    EXPECT_FALSE(reopened.value("nested"));
    EXPECT_EQ(reopened.value("migratedToSorvane"), json(true));
    // The same bound holds for the store's own file.
    EXPECT_FALSE(IniKeyValueStore(config / "quellix/zefo.conf").value("nested"));
}

TEST(StoredValue, DepthCountsArraysAndObjectsOutsideStrings) {
    using sorvane::core::StoredValue::nestingDepth;
    const struct {
        std::string text;
        std::size_t depth;
    } cases[] = {
        {"true", 0}, {"[]", 1},         {R"({"a":[{"b":1}]})", 3}, {R"(["[[[[", "\"[["])", 1},
        {"]]][", 1}, {"[[]][[[]]]", 3}, {"hand [written", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nestingDepth(c.text), c.depth) << c.text;
    const std::string limit = std::string(64, '[') + std::string(64, ']');
    EXPECT_TRUE(sorvane::core::StoredValue::decode(limit));
    EXPECT_FALSE(sorvane::core::StoredValue::decode("[" + limit + "]"));
}

// Preferences are as private as the data files: a new folder 0700 and file 0600, and a file left 0644
// by an earlier version is made 0600.
TEST(IniUserDefaults, TheFolderAndFilesArePrivate) {
    TempFolder config;
    const auto modeOf = [](const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    IniUserDefaults defaults(config.path());
    defaults.standard()->setValue("sounds", false);
    EXPECT_EQ(modeOf(config / "quellix"), 0700u);
    EXPECT_EQ(modeOf(config / "quellix/sorvane.conf"), 0600u);

    config.write("quellix/old.conf", "[General]\nsounds=false\n");
    ::chmod((config / "quellix/old.conf").c_str(), 0644);
    defaults.suite("old")->setValue("hotkey", "fn");
    EXPECT_EQ(modeOf(config / "quellix/old.conf"), 0600u);
}
