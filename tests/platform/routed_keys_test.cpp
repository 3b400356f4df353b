// The keys of a Wayland session go to XTest while an XWayland window has the focus and otherwise to the
// first native path that can send them; a path that cannot leaves the call to the next one. The
// permission pages show the path that serves native windows, or what the preferred one still needs.
#include "platform/RoutedKeys.h"

#include <gtest/gtest.h>

using sorvane::platform::KeySynthesizer;
using sorvane::platform::PasteChord;
using sorvane::platform::RoutedKeys;

namespace {

using sorvane::core::NativeKeys;

struct Path : KeySynthesizer {
    bool sends;
    int *pastes, *typings;
    NativeKeys kind;
    Path(bool sends, int* pastes, int* typings, NativeKeys kind)
        : sends(sends), pastes(pastes), typings(typings), kind(kind) {}
    bool paste(PasteChord) override { return sends && ++*pastes; }
    bool type(const QString&) override { return sends && ++*typings; }
    bool canSend() const override { return sends; }
    NativeKeys nativeKeys() const override { return kind; }
};

TEST(RoutedKeys, EachCallGoesToTheOnePathThatServesTheFocus) {
    struct Case {
        const char* what;
        bool xFocused;
        bool portal, keyboard; // whether each native path can send
        bool sent;
        int x, byPortal, byKeyboard; // calls each path took, of one paste and one typing
        bool reachesNative;
        NativeKeys shown; // what the permission pages say
    };
    for (const Case& c : {
             Case{"XWayland window", true, true, true, true, 2, 0, 0, false, NativeKeys::portalAllowed},
             Case{"native window, portal allowed", false, true, true, true, 0, 2, 0, true,
                  NativeKeys::portalAllowed},
             Case{"native window, portal refused", false, false, true, true, 0, 0, 2, true,
                  NativeKeys::virtualKeyboard},
             Case{"native window, no path", false, false, false, false, 0, 0, 0, false,
                  NativeKeys::portalToAllow},
         }) {
        int xPastes = 0, xTypings = 0, pPastes = 0, pTypings = 0, kPastes = 0, kTypings = 0;
        std::vector<std::unique_ptr<KeySynthesizer>> native;
        native.push_back(std::make_unique<Path>(
            c.portal, &pPastes, &pTypings, c.portal ? NativeKeys::portalAllowed : NativeKeys::portalToAllow));
        native.push_back(std::make_unique<Path>(c.keyboard, &kPastes, &kTypings,
                                                c.keyboard ? NativeKeys::virtualKeyboard : NativeKeys::none));
        RoutedKeys keys(std::make_unique<Path>(true, &xPastes, &xTypings, NativeKeys::notNeeded),
                        std::move(native), [&] { return c.xFocused; });
        EXPECT_EQ(keys.paste(PasteChord::ctrlV), c.sent) << c.what;
        EXPECT_EQ(keys.type("text"), c.sent) << c.what;
        EXPECT_EQ(xPastes + xTypings, c.x) << c.what;
        EXPECT_EQ(pPastes + pTypings, c.byPortal) << c.what;
        EXPECT_EQ(kPastes + kTypings, c.byKeyboard) << c.what;
        EXPECT_EQ(keys.reachesNativeFocus(), c.reachesNative) << c.what;
        EXPECT_EQ(keys.nativeKeys(), c.shown) << c.what;
    }
}

} // namespace
