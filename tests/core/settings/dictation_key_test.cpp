/*
 * Pins the texts that stand for the dictation key and its mode: the raw text and the way back from
 * it, and the label and spoken form of each key.
 */
#include "core/settings/DictationKey.h"

#include <gtest/gtest.h>

using namespace sorvane::core;

TEST(DictationKey, RawValuesRoundTripAndUnknownTextIsNone) {
    for (const auto key : DictationKeys::allCases)
        EXPECT_EQ(DictationKeys::fromRawValue(DictationKeys::rawValue(key)), key);
    for (const auto mode : DictationKeyModes::allCases)
        EXPECT_EQ(DictationKeyModes::fromRawValue(DictationKeyModes::rawValue(mode)), mode);
    // Near misses such as a wrong case or a trailing space. Matching is exact, without trimming or
    // case folding.
    for (const char* text : {"", "Fn", "rightoption", "leftControl", "hold "}) {
        EXPECT_EQ(DictationKeys::fromRawValue(text), std::nullopt) << text;
        EXPECT_EQ(DictationKeyModes::fromRawValue(text), std::nullopt) << text;
    }
}

TEST(DictationKey, LinuxNamesOfEachKey) {
    // The raw texts differ from the labels, for example rightOption for Right Alt. Stored
    // preferences hold the raw form, so changing one would make saved choices unreadable.
    struct Case {
        DictationKey key;
        const char* raw;
        const char* label;
        const char* spoken;
    } cases[] = {
        {DictationKey::menu, "fn", "Menu key", "Menu"},
        {DictationKey::rightAlt, "rightOption", "Right Alt", "right Alt"},
        {DictationKey::rightSuper, "rightCommand", "Right Super", "right Super"},
        {DictationKey::rightControl, "rightControl", "Right Ctrl", "right Ctrl"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DictationKeys::rawValue(c.key), c.raw);
        EXPECT_EQ(DictationKeys::label(c.key), c.label);
        EXPECT_EQ(DictationKeys::spoken(c.key), c.spoken);
    }
    EXPECT_EQ(DictationKeys::defaultKey, DictationKey::rightControl);
}
