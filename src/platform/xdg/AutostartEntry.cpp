/*
 * Writes, reads and deletes the desktop file that starts the program at login. enable() checks the
 * path, renders it through contents() and execArgument() and writes the file; isEnabled() reads
 * the file back and lets enabledIn() judge its text. Nothing is cached, so isEnabled() answers
 * from the file as it stands at that moment.
 */
#include "platform/xdg/AutostartEntry.h"

#include "core/base/DataFiles.h"

namespace sorvane::platform {

namespace fs = std::filesystem;

namespace {

// The characters for which desktop entries want an Exec argument quoted (freedesktop.org rules).
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

// One Exec argument: quoted when needed (with ", `, $ and \ escaped inside the quotes), % doubled so it
// is no field code, and every backslash doubled again for the string escaping of the value itself.
std::string execArgument(const std::string& path) {
    // The path /opt/a b$c% becomes "/opt/a b\$c%%" after the first pass and "/opt/a b\\$c%%" after
    // the second.
    std::string quoted;
    const bool needsQuotes = path.find_first_of(reserved) != std::string::npos;
    for (const char c : path) {
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    if (needsQuotes) quoted = '"' + quoted + '"';
    // This pass runs over the finished argument, so the backslashes added above are doubled too:
    // one backslash in the path ends up as four.
    std::string value;
    for (const char c : quoted)
        value += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return value;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

} // namespace

AutostartEntry::AutostartEntry(const fs::path& configHome, std::string executable)
    : file_(configHome / "autostart" / "sorvane.desktop"), executable_(std::move(executable)) {}

std::string AutostartEntry::contents(const std::string& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Sorvane\n"
           "Exec=" +
           execArgument(executable) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartEntry::enabledIn(const std::string& contents) {
    bool inEntry = false, sawEntry = false, enabled = true;
    std::size_t start = 0;
    while (start <= contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        const std::string line = trimmed(std::string_view(contents).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header ends the entry's group, so a Hidden=true in a later group has
            // no effect.
            inEntry = line == "[Desktop Entry]";
            sawEntry = sawEntry || inEntry;
            continue;
        }
        const auto equals = line.find('=');
        if (!inEntry || equals == std::string::npos) continue;
        const std::string key = trimmed(std::string_view(line).substr(0, equals));
        const std::string value = trimmed(std::string_view(line).substr(equals + 1));
        // Nothing sets enabled back to true, so a later Hidden=false does not undo an earlier
        // Hidden=true.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            enabled = false;
    }
    return sawEntry && enabled;
}

bool AutostartEntry::isEnabled() const {
    try {
        return enabledIn(core::DataFiles::read(file_));
    } catch (const fs::filesystem_error&) {
        return false;
    }
}

void AutostartEntry::enable() {
    if (executable_.empty() || executable_[0] != '/')
        throw LoginItemError("the application's path \"" + executable_ + "\" is not absolute");
    // A line break would end the Exec line early and turn the rest of the path into a line of its
    // own; execArgument() does not escape it.
    if (executable_.find_first_of("\n\r") != std::string::npos)
        throw LoginItemError("the application's path holds a line break");
    try {
        core::DataFiles::writeAtomically(file_, contents(executable_));
    } catch (const fs::filesystem_error& e) {
        throw LoginItemError("couldn't write " + file_.string() + ": " + e.code().message());
    }
}

void AutostartEntry::disable() {
    std::error_code error;
    // This overload reports a missing file through its return value and leaves error clear, so
    // disabling twice succeeds.
    fs::remove(file_, error);
    if (error) throw LoginItemError("couldn't remove " + file_.string() + ": " + error.message());
}

} // namespace sorvane::platform
