#pragma once
// Readable application names from the desktop entry files (".desktop") of the XDG data folders: the
// entry is found by the application id or window class a window carries (or, where no window says, by
// the program a process runs), and its Name is read in the user's language.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::core::DesktopEntries {

// The value of key (e.g. "Name") in the [Desktop Entry] group of a desktop file's text, in the best
// translation for locale (a POSIX locale name such as "de_CH.UTF-8@euro": lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER, lang, then the untranslated value). Escapes (\s \n \t \r \\) are read.
std::optional<std::string> value(std::string_view contents, std::string_view key, std::string_view locale);

// The "applications" folders in order of precedence: $XDG_DATA_HOME (default ~/.local/share), then
// every folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<std::filesystem::path> applicationFolders();

// The Name of the desktop entry that describes an application: the first file named after one of ids
// (in order, "<id>.desktop"), else the first whose name matches one of them ignoring case, else the
// first whose StartupWMClass is windowClass. Entries marked Hidden are skipped. None when no entry
// matches or it has no Name.
std::optional<std::string> readableName(const std::vector<std::filesystem::path>& folders,
                                        const std::vector<std::string>& ids, std::string_view windowClass,
                                        std::string_view locale);

// The locale the user reads messages in ($LC_ALL, else $LC_MESSAGES, else $LANG); empty when none is set.
std::string userLocale();

// The program an Exec line starts: its first word without folders ("/usr/bin/foot -e x" → "foot"),
// past a leading "env" and its VAR=value words and with the quotes the format allows removed. Empty when
// the line names none.
std::string execProgram(std::string_view exec);

// The desktop file id (file name without ".desktop", e.g. "org.gnome.TextEditor") of the first visible
// entry, in order of precedence, whose Exec line starts the program (a file name, no folders). None when
// no entry does. Entries that run the program inside something else (flatpak run, a shell) do not count.
std::optional<std::string> idForProgram(const std::vector<std::filesystem::path>& folders,
                                        std::string_view program);

} // namespace sorvane::core::DesktopEntries
