// Which programs are pasted into, and which of them are terminals.

#include "core/dictation/PasteTargets.h"

#include <gtest/gtest.h>
#include <optional>

using namespace sorvane::core;
using PasteTargets::Kind;

TEST(PasteTargets, MatchesByPrefix) {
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
        // Native programs whose fields take text through the accessibility bus
        {"Zenity", std::nullopt},
        {"org.gnome.TextEditor", std::nullopt},
        {"sorvane", std::nullopt},
        {"", std::nullopt},
        // A prefix match is case-sensitive and from the start only
        {"my.firefox", std::nullopt},
        {"COM.APPLE.TERMINAL", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasteTargets::kind(c.appId), c.kind) << c.appId;
        EXPECT_EQ(PasteTargets::needsPaste(c.appId), c.kind.has_value()) << c.appId;
        EXPECT_EQ(PasteTargets::isTerminal(c.appId), c.kind == Kind::terminal) << c.appId;
    }
}

TEST(PasteTargets, KeepsTheMacOSEntriesFirst) {
    const auto prefixes = PasteTargets::pastePrefixes();
    ASSERT_GT(prefixes.size(), 26u);
    EXPECT_EQ(prefixes.front(), "com.google.Chrome");
    EXPECT_EQ(prefixes[25], "io.alacritty");
}
