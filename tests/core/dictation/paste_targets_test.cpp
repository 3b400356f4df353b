// Which programs are pasted into, and which of them are terminals or X terminals.

#include "core/dictation/PasteTargets.h"

#include <gtest/gtest.h>
#include <optional>

using namespace sorvane::core;
using PasteTargets::Kind;

TEST(PasteTargets, MatchesWholeIdsAndReverseDnsComponents) {
    struct Case {
        const char* appId;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        // macOS bundle identifiers, families by a trailing dot
        {"com.google.Chrome.canary", Kind::browser},
        {"com.todesktop.230313mzl4w4u92", Kind::webView},
        {"dev.warp.Warp-Stable", Kind::terminal},
        {"com.apple.Terminal", Kind::terminal},
        // Linux application ids and window classes
        {"firefox-esr", Kind::browser},
        {"org.mozilla.firefox", Kind::browser},
        {"Chromium", Kind::browser},
        {"Google-chrome", Kind::browser},
        {"com.slack.Slack", Kind::webView},
        {"code-oss", Kind::webView},
        {"md.obsidian.Obsidian", Kind::webView},
        {"Lxterminal", Kind::terminal},
        {"org.gnome.Terminal", Kind::terminal},
        {"org.kde.konsole", Kind::terminal},
        {"footclient", Kind::terminal},
        {"XTerm", Kind::xTerminal},
        {"URxvt", Kind::xTerminal},
        // A reverse-DNS id with more components belongs to its program
        {"org.chromium.Chromium.Beta", Kind::browser},
        {"md.obsidian.Obsidian", Kind::webView},
        // Native programs whose fields take text through the accessibility bus
        {"Zenity", std::nullopt},
        {"org.gnome.TextEditor", std::nullopt},
        {"sorvane", std::nullopt},
        {"", std::nullopt},
        // A match is case-sensitive and from the start only
        {"my.firefox", std::nullopt},
        {"COM.APPLE.TERMINAL", std::nullopt},
        // Programs whose ids merely begin like a short entry are not those programs
        {"codeblocks", std::nullopt},
        {"operator", std::nullopt},
        {"football-manager", std::nullopt},
        {"kitty-launcher", std::nullopt},
        {"Hyperspace", std::nullopt},
        {"xterminal-helper", std::nullopt},
        {"stellarium", std::nullopt},
        {"org.gnome.Terminalish", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasteTargets::kind(c.appId), c.kind) << c.appId;
        EXPECT_EQ(PasteTargets::needsPaste(c.appId), c.kind.has_value()) << c.appId;
        EXPECT_EQ(PasteTargets::isTerminal(c.appId), c.kind == Kind::terminal) << c.appId;
        EXPECT_EQ(PasteTargets::isXTerminal(c.appId), c.kind == Kind::xTerminal) << c.appId;
    }
}

TEST(PasteTargets, KeepsTheMacOSEntriesFirst) {
    const auto prefixes = PasteTargets::pastePrefixes();
    ASSERT_GT(prefixes.size(), 26u);
    EXPECT_EQ(prefixes.front(), "com.google.Chrome");
    EXPECT_EQ(prefixes[25], "io.alacritty");
}
