// Launch at login as an XDG autostart entry: the file written, how it is read back, and paths that
// need quoting.

#include "platform/xdg/AutostartEntry.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace sorvane::platform;
using sorvane::testing::TempFolder;
namespace fs = std::filesystem;

TEST(AutostartEntry, EnablingWritesTheEntryAndDisablingRemovesIt) {
    TempFolder config;
    AutostartEntry entry(config.path(), "/usr/bin/sorvane");
    EXPECT_EQ(entry.file(), config / "autostart/sorvane.desktop");
    EXPECT_FALSE(entry.isEnabled());
    entry.enable();
    EXPECT_TRUE(entry.isEnabled());
    // Compares the whole file, so a changed key order, an extra key or a missing final newline
    // fails here.
    EXPECT_EQ(config.read("autostart/sorvane.desktop"), "[Desktop Entry]\nType=Application\nName=Sorvane\n"
                                                        "Exec=/usr/bin/sorvane\nTerminal=false\n"
                                                        "X-GNOME-Autostart-enabled=true\n");
    entry.disable();
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_FALSE(fs::exists(entry.file()));
    entry.disable(); // nothing to remove is fine
}

TEST(AutostartEntry, ReadingBackTellsWhatTheDesktopWillDo) {
    // Only keys inside the [Desktop Entry] group count, and without that group the entry is off.
    // Within it, either Hidden=true or X-GNOME-Autostart-enabled=false turns it off. Carriage
    // returns and spaces around the equals sign must not change the answer.
    const std::pair<const char*, bool> cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/x\n", true},
        {"[Desktop Entry]\nExec=/x\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/x\nHidden=false\n", true},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"# comment\n[Desktop Entry]\r\nX-GNOME-Autostart-enabled = true\r\n", true},
        {"[Desktop Action x]\nHidden=true\n[Desktop Entry]\nExec=/x\n", true}, // another group's keys
        {"Exec=/x\n", false},                                                  // no entry group
        {"", false},
    };
    for (const auto& [contents, enabled] : cases)
        EXPECT_EQ(AutostartEntry::enabledIn(contents), enabled) << contents;
}

TEST(AutostartEntry, PathsAreQuotedAndEscapedForTheExecKey) {
    // Two layers of escaping add up. Quoting puts a backslash before a dollar sign, a quote or a
    // backslash, and the desktop file's string escaping then doubles each backslash. So a$b is
    // written with two backslashes before the dollar sign, and the single backslash in a\b becomes
    // four. A percent sign is doubled because Exec reads it as a field code, and that alone needs
    // no quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/Sorvane/sorvane", "Exec=/opt/Sorvane/sorvane\n"},
        {"/home/ann/My Apps/sorvane", "Exec=\"/home/ann/My Apps/sorvane\"\n"},
        {"/opt/100%/sorvane", "Exec=/opt/100%%/sorvane\n"},
        {"/opt/a$b/sorvane", "Exec=\"/opt/a\\\\$b/sorvane\"\n"},
        {"/opt/a\\b/sorvane", "Exec=\"/opt/a\\\\\\\\b/sorvane\"\n"},
        {"/opt/\"q\"/sorvane", "Exec=\"/opt/\\\\\"q\\\\\"/sorvane\"\n"},
    };
    for (const auto& [path, line] : cases)
        EXPECT_NE(AutostartEntry::contents(path).find(line), std::string::npos) << path;
}

TEST(AutostartEntry, RefusesPathsItCannotWriteSafely) {
    TempFolder config;
    // A relative path, an empty one, and one whose line break would turn the rest of the path into
    // a Hidden key of its own.
    for (const char* bad : {"sorvane", "", "/opt/a\nHidden=true/sorvane"}) {
        AutostartEntry entry(config.path(), bad);
        EXPECT_THROW(entry.enable(), LoginItemError) << bad;
        EXPECT_FALSE(entry.isEnabled());
    }
    // A regular file in the folder's place makes the write fail, and that failure must surface as
    // the same LoginItemError as a bad path.
    config.write("autostart", "a file where the folder should be");
    EXPECT_THROW(AutostartEntry(config.path(), "/usr/bin/sorvane").enable(), LoginItemError);
}
