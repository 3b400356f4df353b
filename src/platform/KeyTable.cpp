/*
 * Translates between key codes, X11 keysyms and key names through one constant table, and turns
 * text and paste chords into the keysyms to send. Looking up a code is a binary search, looking up
 * a keysym a scan. Text bypasses the table and asks xkbcommon, so it can hold characters that no
 * entry covers. Nothing here changes after start-up, and what cannot be translated gives none.
 */
#include "platform/KeyTable.h"

#include <algorithm>
#include <xkbcommon/xkbcommon.h>

namespace sorvane::platform::KeyTable {

namespace {

// Keysym values as defined by X11 (keysymdef.h); the platform root stays free of X headers.
constexpr Key table[] = {
    {0, 0x61, "a"},
    {1, 0x73, "s"},
    {2, 0x64, "d"},
    {3, 0x66, "f"},
    {4, 0x68, "h"},
    {5, 0x67, "g"},
    {6, 0x7a, "z"},
    {7, 0x78, "x"},
    {8, 0x63, "c"},
    {9, 0x76, "v"},
    {11, 0x62, "b"},
    {12, 0x71, "q"},
    {13, 0x77, "w"},
    {14, 0x65, "e"},
    {15, 0x72, "r"},
    {16, 0x79, "y"},
    {17, 0x74, "t"},
    {18, 0x31, "1"},
    {19, 0x32, "2"},
    {20, 0x33, "3"},
    {21, 0x34, "4"},
    {22, 0x36, "6"},
    {23, 0x35, "5"},
    {24, 0x3d, "equal"},
    {25, 0x39, "9"},
    {26, 0x37, "7"},
    {27, 0x2d, "minus"},
    {28, 0x38, "8"},
    {29, 0x30, "0"},
    {30, 0x5d, "bracketright"},
    {31, 0x6f, "o"},
    {32, 0x75, "u"},
    {33, 0x5b, "bracketleft"},
    {34, 0x69, "i"},
    {35, 0x70, "p"},
    {36, 0xff0d, "Return"},
    {37, 0x6c, "l"},
    {38, 0x6a, "j"},
    {39, 0x27, "apostrophe"},
    {40, 0x6b, "k"},
    {41, 0x3b, "semicolon"},
    {42, 0x5c, "backslash"},
    {43, 0x2c, "comma"},
    {44, 0x2f, "slash"},
    {45, 0x6e, "n"},
    {46, 0x6d, "m"},
    {47, 0x2e, "period"},
    {48, 0xff09, "Tab"},
    {49, 0x20, "space"},
    {50, 0x60, "grave"},
    {51, 0xff08, "BackSpace"},
    {53, 0xff1b, "Escape"},
    {64, 0xffce, "F17"},
    {65, 0xffae, "KP_Decimal"},
    {67, 0xffaa, "KP_Multiply"},
    {69, 0xffab, "KP_Add"},
    {75, 0xffaf, "KP_Divide"},
    {76, 0xff8d, "KP_Enter"},
    {78, 0xffad, "KP_Subtract"},
    {79, 0xffcf, "F18"},
    {80, 0xffd0, "F19"},
    {81, 0xffbd, "KP_Equal"},
    {82, 0xffb0, "KP_0"},
    {83, 0xffb1, "KP_1"},
    {84, 0xffb2, "KP_2"},
    {85, 0xffb3, "KP_3"},
    {86, 0xffb4, "KP_4"},
    {87, 0xffb5, "KP_5"},
    {88, 0xffb6, "KP_6"},
    {89, 0xffb7, "KP_7"},
    {90, 0xffd1, "F20"},
    {91, 0xffb8, "KP_8"},
    {92, 0xffb9, "KP_9"},
    {96, 0xffc2, "F5"},
    {97, 0xffc3, "F6"},
    {98, 0xffc4, "F7"},
    {99, 0xffc0, "F3"},
    {100, 0xffc5, "F8"},
    {101, 0xffc6, "F9"},
    {103, 0xffc8, "F11"},
    {105, 0xffca, "F13"},
    {106, 0xffcd, "F16"},
    {107, 0xffcb, "F14"},
    {109, 0xffc7, "F10"},
    {111, 0xffc9, "F12"},
    {113, 0xffcc, "F15"},
    {114, 0xff63, "Insert"}, // the Help key sits where PC keyboards have Insert
    {115, 0xff50, "Home"},
    {116, 0xff55, "Prior"},
    {117, 0xffff, "Delete"},
    {118, 0xffc1, "F4"},
    {119, 0xff57, "End"},
    {120, 0xffbf, "F2"},
    {121, 0xff56, "Next"},
    {122, 0xffbe, "F1"},
    {123, 0xff51, "Left"},
    {124, 0xff53, "Right"},
    {125, 0xff54, "Down"},
    {126, 0xff52, "Up"},
};

// The keysym X layouts usually produce for Tab with Shift held.
constexpr std::uint32_t isoLeftTab = 0xfe20;

// The search needs the table in ascending keyCode order, so a new entry must go in its place.
// Codes have gaps, hence the equality check: 10 lands on the entry for 11 and gives null.
const Key* byCode(std::uint32_t keyCode) {
    const auto it = std::lower_bound(std::begin(table), std::end(table), keyCode,
                                     [](const Key& k, std::uint32_t code) { return k.keyCode < code; });
    return it != std::end(table) && it->keyCode == keyCode ? &*it : nullptr;
}

} // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const Key> keys() {
    return table;
}

std::optional<std::uint32_t> keysym(std::uint32_t keyCode) {
    const Key* k = byCode(keyCode);
    if (!k) return std::nullopt;
    return k->keysym;
}

// Scans for the first match, as the table is not ordered by keysym. Capitals are folded first
// because it lists letters in lower case: 'V' (0x56) becomes 0x76 and gives 9.
std::optional<std::uint32_t> keyCode(std::uint32_t keysym) {
    if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
    // Shift+Tab is the same physical key as Tab, so it too gives 48.
    if (keysym == isoLeftTab) keysym = 0xff09;
    for (const Key& k : table)
        if (k.keysym == keysym) return k.keyCode;
    return std::nullopt;
}

std::optional<std::string_view> name(std::uint32_t keyCode) {
    const Key* k = byCode(keyCode);
    if (!k) return std::nullopt;
    return k->name;
}

// Writes the held modifiers, in the order of the modifiers list, each followed by "+", then the
// key's name. Code 9 without modifiers gives just "v"; a code outside the table gives none,
// whatever the modifiers.
std::optional<std::string> trigger(const core::KeyCombination& combination) {
    const auto key = name(combination.keyCode);
    if (!key) return std::nullopt;
    std::string out;
    for (const ModifierKey& m : modifiers)
        if (combination.modifiers & m.bit) out.append(m.triggerName).append("+");
    out.append(*key);
    return out;
}

std::optional<std::uint32_t> typedKeysym(char32_t c) {
    // Line feed and tab have to be handled before the control-character test, which would reject
    // both.
    if (c == U'\n') return XKB_KEY_Return;
    if (c == U'\t') return XKB_KEY_Tab;
    // Rejects the remaining control characters, carriage return and DEL among them; 0xa0, the
    // no-break space, is the first accepted again.
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return std::nullopt;
    const xkb_keysym_t sym = xkb_utf32_to_keysym(c);
    if (sym == XKB_KEY_NoSymbol) return std::nullopt;
    return sym;
}

// All or nothing: one character without a keysym voids the whole text, so a caller learns of it
// before sending any key. UTF-32 makes a surrogate pair one character. Empty text gives an empty
// list, not none.
std::optional<std::vector<std::uint32_t>> typedKeysyms(const QString& text) {
    std::vector<std::uint32_t> syms;
    for (const char32_t c : text.toStdU32String()) {
        const auto sym = typedKeysym(c);
        if (!sym) return std::nullopt;
        syms.push_back(*sym);
    }
    return syms;
}

// Modifiers come before the key they modify, so the list can be pressed from front to back. The
// letter stays the lower-case v even with Shift, which is a key press of its own here.
std::vector<std::uint32_t> chordKeysyms(PasteChord chord) {
    switch (chord) {
    case PasteChord::ctrlV:
        return {XKB_KEY_Control_L, XKB_KEY_v};
    case PasteChord::ctrlShiftV:
        return {XKB_KEY_Control_L, XKB_KEY_Shift_L, XKB_KEY_v};
    case PasteChord::shiftInsert:
        return {XKB_KEY_Shift_L, XKB_KEY_Insert};
    }
    // Reached only by a value outside the enumeration; the empty list means no keys.
    return {};
}

} // namespace sorvane::platform::KeyTable
