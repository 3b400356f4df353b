#include "core/dictation/PasteTargets.h"

namespace sorvane::core::PasteTargets {

const std::vector<Prefix>& table() {
    using enum Kind;
    static const std::vector<Prefix> entries = {
        // macOS bundle identifiers
        {"com.google.Chrome", browser},
        {"com.microsoft.edgemac", browser},
        {"com.brave.Browser", browser},
        {"company.thebrowser.Browser", browser},
        {"org.mozilla.firefox", browser},
        {"com.operasoftware.Opera", browser},
        {"com.vivaldi.Vivaldi", browser},
        {"com.tinyspeck.slackmacgap", webView},
        {"com.microsoft.VSCode", webView},
        {"com.hnc.Discord", webView},
        {"notion.id", webView},
        {"com.figma.Desktop", webView},
        {"md.obsidian", webView},
        {"com.todesktop.", webView},
        {"com.linear", webView},
        {"com.openai.chat", webView},
        {"com.anthropic.claudefordesktop", webView},
        {"com.microsoft.teams", webView},
        {"com.apple.Terminal", terminal},
        {"com.googlecode.iterm2", terminal},
        {"dev.warp.", terminal},
        {"net.kovidgoyal.kitty", terminal},
        {"com.mitchellh.ghostty", terminal},
        {"co.zeit.hyper", terminal},
        {"org.alacritty", terminal},
        {"io.alacritty", terminal},
        // Linux browsers (Flatpak ids of Chrome, Brave and Vivaldi are the macOS ones above)
        {"firefox", browser},
        {"firefox-esr", browser},
        {"firefox-nightly", browser},
        {"firefoxdeveloperedition", browser},
        {"Firefox", browser},
        {"LibreWolf", browser},
        {"librewolf", browser},
        {"io.gitlab.librewolf-community", browser},
        {"chromium", browser},
        {"Chromium", browser},
        {"org.chromium.Chromium", browser},
        {"google-chrome", browser},
        {"google-chrome-beta", browser},
        {"google-chrome-unstable", browser},
        {"Google-chrome", browser},
        {"brave-browser", browser},
        {"brave-browser-beta", browser},
        {"brave-browser-nightly", browser},
        {"Brave-browser", browser},
        {"microsoft-edge", browser},
        {"microsoft-edge-beta", browser},
        {"microsoft-edge-dev", browser},
        {"Microsoft-edge", browser},
        {"com.microsoft.Edge", browser},
        {"vivaldi", browser},
        {"Vivaldi", browser},
        {"opera", browser},
        {"Opera", browser},
        {"com.opera.Opera", browser},
        {"org.gnome.Epiphany", browser},
        {"epiphany", browser},
        {"Epiphany", browser},
        {"org.kde.falkon", browser},
        {"falkon", browser},
        {"org.qutebrowser.qutebrowser", browser},
        {"qutebrowser", browser},
        // Linux programs built on web views
        {"com.slack.Slack", webView},
        {"slack", webView},
        {"Slack", webView},
        {"code", webView},
        {"code-oss", webView},
        {"code-insiders", webView},
        {"Code - OSS", webView},
        {"Code", webView},
        {"com.visualstudio.code", webView},
        {"VSCodium", webView},
        {"codium", webView},
        {"com.vscodium.codium", webView},
        {"com.discordapp.Discord", webView},
        {"discord", webView},
        {"notion-app", webView},
        {"Notion", webView},
        {"figma-linux", webView},
        {"io.github.Figma_Linux", webView},
        {"obsidian", webView},
        {"teams-for-linux", webView},
        {"com.github.IsmaelMartinez.teams_for_linux", webView},
        {"Microsoft Teams", webView},
        // Linux terminal emulators that paste the clipboard with Ctrl+Shift+V
        {"org.gnome.Terminal", terminal},
        {"gnome-terminal", terminal},
        {"Gnome-terminal", terminal},
        {"org.gnome.Console", terminal},
        {"kgx", terminal},
        {"org.gnome.Ptyxis", terminal},
        {"org.kde.konsole", terminal},
        {"konsole", terminal},
        {"xfce4-terminal", terminal},
        {"Xfce4-terminal", terminal},
        {"lxterminal", terminal},
        {"Lxterminal", terminal},
        {"qterminal", terminal},
        {"QTerminal", terminal},
        {"mate-terminal", terminal},
        {"Mate-terminal", terminal},
        {"com.gexperts.Tilix", terminal},
        {"tilix", terminal},
        {"Tilix", terminal},
        {"terminator", terminal},
        {"Terminator", terminal},
        {"io.elementary.terminal", terminal},
        {"terminology", terminal},
        {"kitty", terminal},
        {"Alacritty", terminal},
        {"alacritty", terminal},
        {"org.wezfurlong.wezterm", terminal},
        {"foot", terminal},
        {"footclient", terminal},
        {"Hyper", terminal},
        // X terminals that paste the PRIMARY selection with Shift+Insert
        {"xterm", xTerminal},
        {"XTerm", xTerminal},
        {"uxterm", xTerminal},
        {"UXTerm", xTerminal},
        {"rxvt", xTerminal},
        {"Rxvt", xTerminal},
        {"urxvt", xTerminal},
        {"URxvt", xTerminal},
        {"st", xTerminal},
        {"st-256color", xTerminal},
    };
    return entries;
}

// The vector is new on each call, but its views still point at the literals behind table(), so
// they outlive the vector.
std::vector<std::string_view> pastePrefixes() {
    std::vector<std::string_view> out;
    for (const auto& entry : table())
        out.push_back(entry.prefix);
    return out;
}

bool matches(std::string_view appId, std::string_view entry) {
    if (entry.empty() || !appId.starts_with(entry)) return false;
    return appId.size() == entry.size() || entry.back() == '.' || appId[entry.size()] == '.';
}

std::optional<Kind> kind(std::string_view appId) {
    for (const auto& entry : table())
        if (matches(appId, entry.prefix)) return entry.kind;
    return std::nullopt;
}

} // namespace sorvane::core::PasteTargets
