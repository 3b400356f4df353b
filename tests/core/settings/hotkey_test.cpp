/*
 * Pins the stored text of hotkey keys and modes, which must survive a round trip, and the Linux
 * wording shown for each key.
 */
#include "core/settings/Hotkey.h"

#include <gtest/gtest.h>

using namespace sorvane::core;

TEST(Hotkey, RawValuesRoundTripAndUnknownTextIsNone) {
    for (const auto key : HotkeyKeys::allCases)
        EXPECT_EQ(HotkeyKeys::fromRawValue(HotkeyKeys::rawValue(key)), key);
    for (const auto mode : HotkeyModes::allCases)
        EXPECT_EQ(HotkeyModes::fromRawValue(HotkeyModes::rawValue(mode)), mode);
    // Near misses such as wrong case or a trailing space. Each text is tried against both enums,
    // so it must be valid in neither.
    for (const char* text : {"", "Fn", "rightoption", "leftControl", "hold "}) {
        EXPECT_EQ(HotkeyKeys::fromRawValue(text), std::nullopt) << text;
        EXPECT_EQ(HotkeyModes::fromRawValue(text), std::nullopt) << text;
    }
}

TEST(Hotkey, LinuxNamesOfEachKey) {
    struct Case {
        HotkeyKey key;
        const char* raw;
        const char* label;
        const char* spoken;
    } cases[] = {
        {HotkeyKey::fn, "fn", "Menu key", "Menu"},
        {HotkeyKey::rightOption, "rightOption", "Right Alt", "right Alt"},
        {HotkeyKey::rightCommand, "rightCommand", "Right Super", "right Super"},
        {HotkeyKey::rightControl, "rightControl", "Right Ctrl", "right Ctrl"},
    };
    // Stored text and wording are separate: rightOption is saved under that name but shown as
    // Right Alt.
    for (const auto& c : cases) {
        EXPECT_EQ(HotkeyKeys::rawValue(c.key), c.raw);
        EXPECT_EQ(HotkeyKeys::label(c.key), c.label);
        EXPECT_EQ(HotkeyKeys::spoken(c.key), c.spoken);
    }
    EXPECT_EQ(HotkeyKeys::defaultKey, HotkeyKey::rightControl);
}
