#pragma once
// Programs whose text fields must be pasted into rather than written through the accessibility
// interface: browsers, programs built on web views and terminal emulators, by application id prefix.
// Terminals take the paste as Ctrl+Shift+V (Ctrl+V is a control character to the program they run).

#include <optional>
#include <string_view>
#include <vector>

namespace sorvane::core::PasteTargets {

enum class Kind { browser, webView, terminal };

struct Prefix {
    std::string_view prefix; // an id matches when it begins with this; a trailing dot names a family
    Kind kind;
};

// Every prefix in order: the macOS bundle identifiers first, then the Linux application ids
// (application id, desktop file name or window class) of the same kinds of programs.
const std::vector<Prefix>& table();
// The prefixes alone, in the same order.
std::vector<std::string_view> pastePrefixes();

// The kind of the first entry the application id begins with; none when no entry matches.
std::optional<Kind> kind(std::string_view appId);
// Whether the id begins with any entry.
inline bool needsPaste(std::string_view appId) {
    return kind(appId).has_value();
}
// Whether the program is a terminal emulator, which pastes with Ctrl+Shift+V.
inline bool isTerminal(std::string_view appId) {
    return kind(appId) == Kind::terminal;
}

} // namespace sorvane::core::PasteTargets
