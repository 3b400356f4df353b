#pragma once
// Programs whose text fields must be pasted into rather than written through the accessibility
// interface: browsers, programs built on web views and terminal emulators, by application id. Terminals
// take the paste as Ctrl+Shift+V (Ctrl+V is a control character to the program they run); X terminals
// (xterm and its kin) paste neither way and take the PRIMARY selection with Shift+Insert.

#include <optional>
#include <string_view>
#include <vector>

namespace sorvane::core::PasteTargets {

enum class Kind { browser, webView, terminal, xTerminal };

struct Prefix {
    // An id matches when it is this one, or begins with it followed by a dot (a reverse-DNS id with
    // more components, "com.google.Chrome.canary"); an entry ending in a dot names a whole family.
    std::string_view prefix;
    Kind kind;
};

// Every prefix in order: the macOS bundle identifiers first, then the Linux application ids
// (application id, desktop file name or window class) of the same kinds of programs.
const std::vector<Prefix>& table();
// The prefixes alone, in the same order.
std::vector<std::string_view> pastePrefixes();

// Whether the application id matches the entry (see Prefix).
bool matches(std::string_view appId, std::string_view entry);
// The kind of the first entry the application id matches; none when no entry matches.
std::optional<Kind> kind(std::string_view appId);
// Whether the id matches any entry.
inline bool needsPaste(std::string_view appId) {
    return kind(appId).has_value();
}
// Whether the program is a terminal emulator, which pastes with Ctrl+Shift+V.
inline bool isTerminal(std::string_view appId) {
    return kind(appId) == Kind::terminal;
}
// Whether the program is an X terminal, which pastes the PRIMARY selection with Shift+Insert.
inline bool isXTerminal(std::string_view appId) {
    return kind(appId) == Kind::xTerminal;
}

} // namespace sorvane::core::PasteTargets
