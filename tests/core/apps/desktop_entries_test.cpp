// Readable program names from desktop entry files.

#include "core/apps/DesktopEntries.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

using namespace sorvane::core;
using sorvane::testing::TempFolder;

// The most specific matching name wins and the plain key is the last resort. "de_DE.UTF-8" has no
// entry of its own and gets Name[de], while "de_CH" has one. "sr_RS@latin" gets Name[sr@latin], so
// the modifier still counts when the country is left out.
TEST(DesktopEntries, ReadsTheNameInTheUsersLanguage) {
    const std::string entry = "# comment\n"
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Text Editor\n"
                              "Name[de]=Texteditor\n"
                              "Name[de_CH]=Texteditor (CH)\n"
                              "Name[sr@latin]=Uređivač teksta\n"
                              "Comment=Edit\\stext\\nfiles\n"
                              "\n"
                              "[Desktop Action new-window]\n"
                              "Name=New Window\n";
    struct Case {
        const char* locale;
        const char* name;
    };
    const Case cases[] = {
        {"", "Text Editor"},           {"C", "Text Editor"},         {"en_US.UTF-8", "Text Editor"},
        {"de_DE.UTF-8", "Texteditor"}, {"de_CH", "Texteditor (CH)"}, {"sr_RS@latin", "Uređivač teksta"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntries::value(entry, "Name", c.locale), c.name) << c.locale;
    // The entry holds the escapes \s and \n as written, and they must come back as a space and a
    // line break.
    EXPECT_EQ(DesktopEntries::value(entry, "Comment", ""), "Edit text\nfiles");
    EXPECT_EQ(DesktopEntries::value(entry, "Exec", ""), std::nullopt);
    // Keys of other groups do not count.
    EXPECT_EQ(DesktopEntries::value("[Desktop Action x]\nName=New Window\n", "Name", ""), std::nullopt);
}

TEST(DesktopEntries, FindsTheEntryOfAWindow) {
    TempFolder home, system;
    std::filesystem::create_directories(home / "applications");
    std::filesystem::create_directories(system / "applications");
    const auto write = [](const std::filesystem::path& file, const std::string& name,
                          const std::string& extra = "") {
        std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << name << "\n" << extra;
    };
    write(system / "applications/org.gnome.Terminal.desktop", "Terminal");
    write(system / "applications/lxterminal.desktop", "LXTerminal");
    write(system / "applications/google-chrome.desktop", "Google Chrome", "StartupWMClass=Google-chrome\n");
    write(system / "applications/org.example.Notes.desktop", "Notes");
    write(home / "applications/org.example.Notes.desktop", "My Notes"); // the user's own entry wins
    write(system / "applications/org.example.Gone.desktop", "Gone", "Hidden=true\n");
    // A FIFO among the user's entries, named like an application and like its class: skipped at once,
    // where opening it would wait for a writer (it held the main thread).
    ASSERT_EQ(::mkfifo((home / "applications/lxterminal.desktop").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((home / "applications/a-chrome.desktop").c_str(), 0600), 0);
    const std::vector<std::filesystem::path> folders = {home / "applications", system / "applications"};

    struct Case {
        std::vector<std::string> ids;
        const char* windowClass;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {{"org.gnome.Terminal", "Gnome-terminal"}, "Gnome-terminal", "Terminal"}, // by application id
        {{"Lxterminal", "lxterminal"}, "Lxterminal", "LXTerminal"},               // by file name, any case
        {{"Google-chrome", "google-chrome"}, "Google-chrome", "Google Chrome"},
        {{"Chrome-beta"}, "Google-chrome", "Google Chrome"}, // by StartupWMClass
        {{"org.example.Notes"}, "Notes", "My Notes"},
        {{"org.example.Gone"}, "Gone", std::nullopt},
        {{"Zenity", "zenity"}, "Zenity", std::nullopt},
        {{"../applications/lxterminal"}, "", std::nullopt}, // an id is never a path
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntries::readableName(folders, c.ids, c.windowClass, ""), c.name) << c.ids.front();
}

TEST(DesktopEntries, FindsTheEntryThatStartsAProgram) {
    struct ExecCase {
        const char* exec;
        const char* program;
    };
    for (const auto& c :
         {ExecCase{"gnome-text-editor %U", "gnome-text-editor"}, ExecCase{"/usr/bin/foot", "foot"},
          ExecCase{"env GDK_BACKEND=x11 LANG=C /opt/x/bin/notes --new", "notes"},
          ExecCase{"\"/opt/My Apps/editor\" %F", "editor"}, ExecCase{"env A=1", ""}, ExecCase{"", ""}})
        EXPECT_EQ(DesktopEntries::execProgram(c.exec), c.program) << c.exec;

    TempFolder home, system;
    std::filesystem::create_directories(home / "applications");
    std::filesystem::create_directories(system / "applications");
    const auto write = [](const std::filesystem::path& file, const std::string& exec,
                          const std::string& extra = "") {
        std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=N\nExec=" << exec << "\n" << extra;
    };
    write(system / "applications/org.gnome.TextEditor.desktop", "gnome-text-editor %U");
    write(system / "applications/foot.desktop", "foot");
    write(system / "applications/footclient.desktop", "footclient");
    write(system / "applications/foot-server.desktop", "foot --server", "NoDisplay=true\n");
    write(system / "applications/org.example.Sandboxed.desktop", "flatpak run org.example.Sandboxed");
    write(system / "applications/org.example.Old.desktop", "notes");
    write(home / "applications/org.example.Notes.desktop", "/home/u/bin/notes"); // the user's entry first
    write(system / "applications/org.example.Gone.desktop", "gone", "Hidden=true\n");
    const std::vector<std::filesystem::path> folders = {home / "applications", system / "applications"};

    struct Case {
        const char* program;
        std::optional<std::string> id;
    };
    for (const auto& c : {Case{"gnome-text-editor", "org.gnome.TextEditor"}, Case{"foot", "foot"},
                          Case{"notes", "org.example.Notes"}, Case{"gone", std::nullopt},
                          Case{"org.example.Sandboxed", std::nullopt},
                          Case{"../applications/foot", std::nullopt}, Case{"", std::nullopt}})
        EXPECT_EQ(DesktopEntries::idForProgram(folders, c.program), c.id) << c.program;
}

namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid after the variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable; the 1 lets setenv replace an existing one.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // No saved value means the variable was unset, so it is unset again rather than left empty.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(DesktopEntries, FoldersFollowTheXdgVariables) {
    // The doubled colon leaves an empty element in the list, which must add no folder.
    ScopedEnv dataHome("XDG_DATA_HOME", "/home/u/data"), dataDirs("XDG_DATA_DIRS", "/opt/share::/usr/share"),
        home("HOME", "/home/u");
    EXPECT_EQ(DesktopEntries::applicationFolders(),
              (std::vector<std::filesystem::path>{"/home/u/data/applications", "/opt/share/applications",
                                                  "/usr/share/applications"}));
    // These nest over the first guards for the same names. Destruction runs in reverse, so they
    // put back the test's values first, and the outer ones then restore the original environment.
    // HOME is still "/home/u" here, which gives the "/home/u/.local/share" default.
    ScopedEnv noDataHome("XDG_DATA_HOME", nullptr), noDataDirs("XDG_DATA_DIRS", nullptr);
    EXPECT_EQ(
        DesktopEntries::applicationFolders(),
        (std::vector<std::filesystem::path>{"/home/u/.local/share/applications",
                                            "/usr/local/share/applications", "/usr/share/applications"}));
}
