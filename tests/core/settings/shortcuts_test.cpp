/*
 * Covers two kinds of global shortcut: a fixed set of named presets, and a recorded one made of
 * key code, modifier bits and key name. Both give a key combination, a symbol to display and a raw
 * text to store, and a recorded shortcut can also be read from a preset's raw text. The tests run
 * through tables of cases for parsing, writing back and naming keys. The last part checks the
 * message for a combination that is too weak or already taken by a preset in use elsewhere.
 */
#include "core/settings/Shortcuts.h"

#include <gtest/gtest.h>

using namespace sorvane::core;
namespace GS = sorvane::core::GlobalShortcuts;

TEST(GlobalShortcut, TableOfCases) {
    struct Case {
        GlobalShortcut shortcut;
        const char* raw;
        const char* symbol;
        std::uint32_t keyCode;
        // There is one bit per modifier, as the symbols in the table show: 0x1000 is Ctrl, 0x800
        // Alt, 0x200 Shift and 0x100 Super, so 0x1800 reads Ctrl+Alt. Symbols list them in that
        // order whatever the preset's name says: commandShiftV is shown as Shift+Super+V.
        std::uint32_t modifiers;
        const char* menuKey;
    } cases[] = {
        {GlobalShortcut::optionSpace, "optionSpace", "Alt+Space", 49, 0x800, "space"},
        {GlobalShortcut::controlOptionSpace, "controlOptionSpace", "Ctrl+Alt+Space", 49, 0x1800, "space"},
        {GlobalShortcut::commandShiftSpace, "commandShiftSpace", "Shift+Super+Space", 49, 0x300, "space"},
        {GlobalShortcut::controlCommandV, "controlCommandV", "Ctrl+Super+V", 9, 0x1100, "v"},
        {GlobalShortcut::controlOptionV, "controlOptionV", "Ctrl+Alt+V", 9, 0x1800, "v"},
        {GlobalShortcut::commandShiftV, "commandShiftV", "Shift+Super+V", 9, 0x300, "v"},
        {GlobalShortcut::controlOptionC, "controlOptionC", "Ctrl+Alt+C", 8, 0x1800, "c"},
        {GlobalShortcut::controlCommandE, "controlCommandE", "Ctrl+Super+E", 14, 0x1100, "e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(GS::rawValue(c.shortcut), c.raw);
        EXPECT_EQ(GS::fromRawValue(c.raw), c.shortcut);
        EXPECT_EQ(GS::symbol(c.shortcut), c.symbol);
        EXPECT_EQ(GS::combination(c.shortcut), (KeyCombination{c.keyCode, c.modifiers}));
        EXPECT_EQ(GS::keyboardShortcut(c.shortcut), (KeyEquivalent{c.menuKey, c.modifiers}));
    }
    EXPECT_EQ(GS::symbol(GlobalShortcut::off), "Off");
    EXPECT_EQ(GS::rawValue(GlobalShortcut::off), "off");
    // off has a raw text and a symbol but no keys. Callers get an empty optional, not a
    // combination of zeros.
    EXPECT_EQ(GS::combination(GlobalShortcut::off), std::nullopt);
    EXPECT_EQ(GS::keyboardShortcut(GlobalShortcut::off), std::nullopt);
    // Raw values are matched exactly.
    for (const char* text : {"OptionSpace", "optionspace", "", " off", "alt+space"})
        EXPECT_EQ(GS::fromRawValue(text), std::nullopt) << text;
}

TEST(GlobalShortcut, ChoicesAndDefaults) {
    // Comparing arrays also compares their order, so this pins the sequence of the choices, with
    // off at the end.
    EXPECT_EQ(GS::toggleChoices, (std::array{GlobalShortcut::optionSpace, GlobalShortcut::controlOptionSpace,
                                             GlobalShortcut::commandShiftSpace, GlobalShortcut::off}));
    EXPECT_EQ(GS::pasteChoices, (std::array{GlobalShortcut::controlCommandV, GlobalShortcut::controlOptionV,
                                            GlobalShortcut::commandShiftV, GlobalShortcut::off}));
    // Each default is one of the choices listed above for the same action.
    EXPECT_EQ(GS::defaultToggle, GlobalShortcut::controlOptionSpace);
    EXPECT_EQ(GS::defaultPaste, GlobalShortcut::controlCommandV);
}

TEST(RecordedShortcut, ReadsStoredText) {
    // The stored form is keyCode:modifiers:key with both numbers in decimal. 6144 is 0x1800; 6399
    // is 0x18FF, whose low eight bits are no modifiers and get dropped, so it is written back as
    // 6144. The key is all that follows the second colon, which is why "1:768:a:b" gives "a:b".
    // Preset names are read too, but are written back in the numeric form.
    struct Case {
        const char* text;
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        const char* key;
        const char* symbol;
        const char* raw; // stored form written back
    } cases[] = {
        {"8:6144:C", 8, 0x1800, "C", "Ctrl+Alt+C", "8:6144:C"},
        {"8:6399:C", 8, 0x1800, "C", "Ctrl+Alt+C", "8:6144:C"}, // extra bits masked off
        {"96:0:F5", 96, 0, "F5", "F5", "96:0:F5"},
        {"41:4352::", 41, 0x1100, ":", "Ctrl+Super+:", "41:4352::"}, // the key may itself be ":"
        {"1:768:a:b", 1, 0x300, "a:b", "Shift+Super+a:b", "1:768:a:b"},
        {"4294967295:6144:X", 4294967295u, 0x1800, "X", "Ctrl+Alt+X", "4294967295:6144:X"},
        {"controlCommandE", 14, 0x1100, "E", "Ctrl+Super+E", "14:4352:E"},
        {"optionSpace", 49, 0x800, "Space", "Alt+Space", "49:2048:Space"},
        {"commandShiftV", 9, 0x300, "V", "Shift+Super+V", "9:768:V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto s = RecordedShortcut::fromRawValue(c.text);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->keyCode(), c.keyCode);
        EXPECT_EQ(s->modifiers(), c.modifiers);
        EXPECT_EQ(s->key(), c.key);
        EXPECT_EQ(s->symbol(), c.symbol);
        EXPECT_EQ(s->rawValue(), c.raw);
        // Reading the written form must give an equal shortcut, so after the first save the text
        // no longer changes.
        EXPECT_EQ(RecordedShortcut::fromRawValue(s->rawValue()), s);
    }
}

TEST(RecordedShortcut, RejectsMalformedStoredText) {
    // Among the refused texts are off, which has no key to record, empty or missing parts, and
    // numbers with a sign or a space in front. 4294967296 is one more than the largest key code
    // accepted above.
    for (const char* text :
         {"off", "", "8:6144", "x:6144:C", "8:6144:", ":6144:C", "8::C", "8:x:C", "-8:6144:C", "+8:6144:C",
          " 8:6144:C", "8: 6144:C", "4294967296:6144:C", "8:99999999999:C", "Off", "8"})
        EXPECT_EQ(RecordedShortcut::fromRawValue(text), std::nullopt) << '"' << text << '"';
}

TEST(RecordedShortcut, ConstructorMasksModifiersAndEqualityComparesAllFields) {
    // 0xFFFF has all sixteen low bits set; what remains is 0x1000 + 0x800 + 0x200 + 0x100 =
    // 0x1B00.
    const RecordedShortcut a(8, 0xFFFF, "C");
    EXPECT_EQ(a.modifiers(), 0x1B00u);
    EXPECT_EQ(a.symbol(), "Ctrl+Alt+Shift+Super+C");
    EXPECT_EQ(a, RecordedShortcut(8, 0x1B00, "C"));
    // Only the case of the name differs here. The name counts for equality although it is no part
    // of the combination.
    EXPECT_NE(a, RecordedShortcut(8, 0x1B00, "c"));
    EXPECT_NE(a, RecordedShortcut(9, 0x1B00, "C"));
    EXPECT_NE(a, RecordedShortcut(8, 0x1800, "C"));
    EXPECT_EQ(a.combination(), (KeyCombination{8, 0x1B00}));
}

TEST(RecordedShortcut, KeyName) {
    // A name known for the key code comes first, then the trimmed and upper-cased character, then
    // # with the code. Key 96 is F5 even with the character x, key 12 with q gives Q, and key 200
    // with nothing printable gives #200.
    struct Case {
        std::uint32_t keyCode;
        std::optional<std::string> character;
        const char* expected;
    } cases[] = {
        {49, " ", "Space"},
        {122, std::nullopt, "F1"},
        {90, std::nullopt, "F20"},
        {12, "q", "Q"},
        {200, std::nullopt, "#200"},
        {200, "", "#200"},
        {200, " \t\n\x01", "#200"}, // only white space and control characters
        {36, "\r", "Return"},       // named before characters
        {53, "\x1b", "Escape"},
        {116, std::nullopt, "Page Up"},
        {96, "x", "F5"}, // function key before characters
        {41, " ; ", ";"},
        {7, "\xc3\xa9", "\xc3\x89"}, // é → É
        {1, "\xc3\x9f", "SS"},       // ß → SS (full case mapping)
        {2, "\u200Ba", "A"},         // a leading format character is trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordedShortcut::keyName(c.keyCode, c.character), c.expected) << c.keyCode;
}

TEST(RecordedShortcut, ProblemNeedsTwoModifiersWithSuperOrCtrl) {
    using namespace ModifierBits;
    // With no other shortcuts to collide with, a message can only come from the modifier rule.
    const std::vector<std::pair<std::string, GlobalShortcut>> none;
    // An ordinary key needs two modifiers, and one of them must be Super or Ctrl: Alt+Shift has
    // the number but neither of those, Ctrl alone lacks the second. F5 is exempt as a function
    // key, even with no modifier.
    struct Case {
        const char* what;
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        bool accepted;
    } cases[] = {
        {"Alt alone", 8, option, false},
        {"Alt+Shift has no Super or Ctrl", 8, option | shift, false},
        {"Ctrl alone", 8, control, false},
        {"Super alone", 8, command, false},
        {"no modifier", 8, 0, false},
        {"Ctrl+Alt", 8, control | option, true},
        {"Shift+Super", 8, command | shift, true},
        {"Ctrl+Super", 8, control | command, true},
        {"F5 alone", 96, 0, true},
        {"Alt+F5", 96, option, true},
        {"Space is no function key", 49, 0, false},
    };
    for (const auto& c : cases) {
        const RecordedShortcut s(c.keyCode, c.modifiers, RecordedShortcut::keyName(c.keyCode, "c"));
        const auto problem = s.problem(none);
        if (c.accepted)
            EXPECT_EQ(problem, std::nullopt) << c.what;
        else
            EXPECT_EQ(problem, "Use two modifier keys with Super or Ctrl, like Ctrl+Alt+C") << c.what;
    }
}

TEST(RecordedShortcut, ProblemNamesTheGlobalShortcutItCollidesWith) {
    // Each entry pairs the name used in the message with the preset it holds. Key 49 with 0x1800
    // is controlOptionSpace and collides; key 9 with 0x1800 matches neither entry.
    const std::vector<std::pair<std::string, GlobalShortcut>> others = {
        {"Start/stop dictation", GlobalShortcut::controlOptionSpace},
        {"Paste last transcript", GlobalShortcut::controlCommandV},
    };
    EXPECT_EQ(RecordedShortcut(49, 0x1800, "Space").problem(others),
              "Ctrl+Alt+Space is already Start/stop dictation");
    EXPECT_EQ(RecordedShortcut(9, 0x1100, "V").problem(others),
              "Ctrl+Super+V is already Paste last transcript");
    EXPECT_EQ(RecordedShortcut(9, 0x1800, "V").problem(others), std::nullopt);
    // The weakness check comes first.
    EXPECT_EQ(
        RecordedShortcut(49, 0x800, "Space").problem({{"Start/stop dictation", GlobalShortcut::optionSpace}}),
        std::string(RecordedShortcut::needsModifiers));
    // A shortcut that is off never collides.
    EXPECT_EQ(RecordedShortcut(9, 0x1100, "V").problem({{"Paste last transcript", GlobalShortcut::off}}),
              std::nullopt);
}

TEST(GlobalShortcuts, ActionsAndIds) {
    using GlobalShortcuts::Action;
    // The ids start at 1, so 0 and 4 lie just outside the range and give no action.
    EXPECT_EQ(GlobalShortcuts::rawValue(Action::toggleDictation), 1u);
    EXPECT_EQ(GlobalShortcuts::rawValue(Action::pasteLast), 2u);
    EXPECT_EQ(GlobalShortcuts::rawValue(Action::correctLast), 3u);
    EXPECT_EQ(GlobalShortcuts::fromRawValue(2), Action::pasteLast);
    EXPECT_EQ(GlobalShortcuts::fromRawValue(0), std::nullopt);
    EXPECT_EQ(GlobalShortcuts::fromRawValue(4), std::nullopt);
    EXPECT_EQ(GlobalShortcuts::signature, 0x5352564Eu);
    EXPECT_EQ(GlobalShortcuts::name(Action::correctLast), "correctLast");
}
