// The table between stored key codes and Linux keysyms, checked against Xlib's own keysym names, and the
// desktop-portal triggers built from it.
#include "platform/KeyTable.h"

#include <gtest/gtest.h>
#include <set>

// Xlib's macros (None, Bool, Status) clash with GoogleTest and Qt: its headers come last.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace KeyTable = sorvane::platform::KeyTable;
using sorvane::core::GlobalShortcut;
using sorvane::core::RecordedShortcut;
namespace GlobalShortcuts = sorvane::core::GlobalShortcuts;

namespace {

TEST(KeyTable, EveryKeysymAndNameAgreeWithXlibAndEveryKeyIsOnce) {
    std::set<std::uint32_t> codes, keysyms;
    for (const auto& key : KeyTable::keys()) {
        SCOPED_TRACE(std::string(key.name));
        EXPECT_EQ(XStringToKeysym(std::string(key.name).c_str()), KeySym(key.keysym));
        EXPECT_TRUE(codes.insert(key.keyCode).second);
        EXPECT_TRUE(keysyms.insert(key.keysym).second);
        EXPECT_EQ(KeyTable::keyCode(key.keysym), key.keyCode);
        EXPECT_EQ(KeyTable::keysym(key.keyCode), key.keysym);
    }
}

TEST(KeyTable, EveryNamedAndFunctionKeyOfTheShortcutRecorderHasALinuxKey) {
    for (const auto& table : {RecordedShortcut::functionKeys(), RecordedShortcut::namedKeys()})
        for (const auto& [code, name] : table)
            EXPECT_TRUE(KeyTable::keysym(code).has_value()) << name << " (" << code << ")";
    for (GlobalShortcut s : GlobalShortcuts::allCases) {
        if (const auto c = GlobalShortcuts::combination(s)) {
            EXPECT_TRUE(KeyTable::keysym(c->keyCode).has_value());
        }
    }
}

TEST(KeyTable, ShiftedKeysymsFoldOntoTheirKey) {
    struct Case {
        const char* keysym;
        std::optional<std::uint32_t> code;
    };
    for (const Case& c :
         {Case{"V", 9}, Case{"v", 9}, Case{"ISO_Left_Tab", 48}, Case{"F12", 111}, Case{"KP_Enter", 76},
          Case{"Menu", std::nullopt}, Case{"adiaeresis", std::nullopt}}) {
        EXPECT_EQ(KeyTable::keyCode(std::uint32_t(XStringToKeysym(c.keysym))), c.code) << c.keysym;
    }
    EXPECT_EQ(KeyTable::keysym(10), std::nullopt); // the ISO section key has no fixed Linux keysym
}

TEST(KeyTable, TriggersNameModifiersInDisplayOrderThenTheKey) {
    struct Case {
        GlobalShortcut shortcut;
        const char* trigger;
    };
    for (const Case& c : {Case{GlobalShortcut::optionSpace, "ALT+space"},
                          Case{GlobalShortcut::controlOptionSpace, "CTRL+ALT+space"},
                          Case{GlobalShortcut::commandShiftSpace, "SHIFT+LOGO+space"},
                          Case{GlobalShortcut::controlCommandV, "CTRL+LOGO+v"},
                          Case{GlobalShortcut::controlOptionC, "CTRL+ALT+c"}}) {
        EXPECT_EQ(KeyTable::trigger(*GlobalShortcuts::combination(c.shortcut)), c.trigger);
    }
    EXPECT_EQ(KeyTable::trigger({96, 0}), "F5");
    EXPECT_EQ(KeyTable::trigger({200, 0x1800}), std::nullopt);
}

} // namespace
