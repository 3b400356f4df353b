/*
 * Converts shortcuts between their stored text, their key code with modifier bits, and the names a
 * user reads. One table, rows, answers for the fixed choices. A recorded shortcut carries its own
 * code, bits and key text, and takes them from the table when its stored text is the name of a
 * fixed choice. Both kinds build their label with modifierPrefix, so they are spelled alike. The
 * hot-key actions at the end do not use the table.
 */
#include "core/settings/Shortcuts.h"

#include "text/Utf8.h"

#include <bit>
#include <charconv>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace sorvane::core {

namespace {

// The views point at string literals, so functions can hand them out without copying.
struct ShortcutRow {
    GlobalShortcut shortcut;
    std::string_view raw;
    std::uint32_t keyCode;
    std::uint32_t modifiers;
    std::string_view key;     // display name of the key
    std::string_view menuKey; // key of the menu equivalent
};

using namespace ModifierBits;

// Off must stay first because row falls back to rows[0]. A new GlobalShortcut needs a row here as
// well as a place in allCases; without one its raw value would come out as "off".
constexpr ShortcutRow rows[] = {
    {GlobalShortcut::off, "off", 0, 0, "", ""},
    {GlobalShortcut::optionSpace, "optionSpace", KeyCodes::space, option, "Space", "space"},
    {GlobalShortcut::controlOptionSpace, "controlOptionSpace", KeyCodes::space, control | option, "Space",
     "space"},
    {GlobalShortcut::commandShiftSpace, "commandShiftSpace", KeyCodes::space, command | shift, "Space",
     "space"},
    {GlobalShortcut::controlCommandV, "controlCommandV", KeyCodes::v, control | command, "V", "v"},
    {GlobalShortcut::controlOptionV, "controlOptionV", KeyCodes::v, control | option, "V", "v"},
    {GlobalShortcut::commandShiftV, "commandShiftV", KeyCodes::v, command | shift, "V", "v"},
    {GlobalShortcut::controlOptionC, "controlOptionC", KeyCodes::c, control | option, "C", "c"},
    {GlobalShortcut::controlCommandE, "controlCommandE", KeyCodes::e, control | command, "E", "e"},
};

const ShortcutRow& row(GlobalShortcut shortcut) {
    for (const auto& r : rows)
        if (r.shortcut == shortcut) return r;
    return rows[0];
}

// A non-empty run of ASCII digits that fits in 32 bits.
std::optional<std::uint32_t> decimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 32 bits, such as 4294967296, is refused here instead of wrapping.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// For example, 6144 is 0x1000 + 0x800, control and option, and gives "Ctrl+Alt+".
std::string modifierPrefix(std::uint32_t modifiers) {
    std::string out;
    if (modifiers & control) out += "Ctrl+";
    if (modifiers & option) out += "Alt+";
    if (modifiers & shift) out += "Shift+";
    if (modifiers & command) out += "Super+";
    return out;
}

std::string_view GlobalShortcuts::rawValue(GlobalShortcut shortcut) {
    return row(shortcut).raw;
}

std::optional<GlobalShortcut> GlobalShortcuts::fromRawValue(std::string_view text) {
    for (const auto& r : rows)
        if (r.raw == text) return r.shortcut;
    return std::nullopt;
}

std::optional<KeyCombination> GlobalShortcuts::combination(GlobalShortcut shortcut) {
    // Off has a row of zeros, so without this check it would pass for key code 0 with no
    // modifiers.
    if (shortcut == GlobalShortcut::off) return std::nullopt;
    const auto& r = row(shortcut);
    return KeyCombination{r.keyCode, r.modifiers};
}

std::string_view GlobalShortcuts::keyLabel(GlobalShortcut shortcut) {
    return row(shortcut).key;
}

std::string GlobalShortcuts::symbol(GlobalShortcut shortcut) {
    if (shortcut == GlobalShortcut::off) return "Off";
    const auto& r = row(shortcut);
    return modifierPrefix(r.modifiers) + std::string(r.key);
}

std::optional<KeyEquivalent> GlobalShortcuts::keyboardShortcut(GlobalShortcut shortcut) {
    if (shortcut == GlobalShortcut::off) return std::nullopt;
    const auto& r = row(shortcut);
    return KeyEquivalent{std::string(r.menuKey), r.modifiers};
}

// Masking here keeps stray bits out of the stored text, the comparisons and the modifier count in
// problem: 6145 is kept as 6144. An empty key is not refused, but its stored form could not be
// read back.
RecordedShortcut::RecordedShortcut(std::uint32_t keyCode, std::uint32_t modifiers, std::string key)
    : keyCode_(keyCode), modifiers_(modifiers & ModifierBits::all), key_(std::move(key)) {}

// Fixed names are tried first. "controlOptionC" becomes key code 8, modifiers 6144 and key "C",
// which rawValue then writes as "8:6144:C".
std::optional<RecordedShortcut> RecordedShortcut::fromRawValue(std::string_view text) {
    if (const auto named = GlobalShortcuts::fromRawValue(text)) {
        const auto combo = GlobalShortcuts::combination(*named);
        if (!combo) return std::nullopt; // off
        return RecordedShortcut(combo->keyCode, combo->modifiers,
                                std::string(GlobalShortcuts::keyLabel(*named)));
    }
    // At most three parts: the key itself may contain ":".
    const auto first = text.find(':');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = text.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto keyCode = decimal(text.substr(0, first));
    const auto modifiers = decimal(text.substr(first + 1, second - first - 1));
    // Everything after the second colon is the key, so "8:6144:a:b" gives "a:b", while "8:6144:"
    // has an empty key and gives none.
    const auto key = text.substr(second + 1);
    if (!keyCode || !modifiers || key.empty()) return std::nullopt;
    return RecordedShortcut(*keyCode, *modifiers, std::string(key));
}

std::string RecordedShortcut::rawValue() const {
    return std::to_string(keyCode_) + ":" + std::to_string(modifiers_) + ":" + key_;
}

std::string RecordedShortcut::symbol() const {
    return modifierPrefix(modifiers_) + key_;
}

std::optional<std::string>
RecordedShortcut::problem(const std::vector<std::pair<std::string, GlobalShortcut>>& alongside) const {
    // A function key may stand alone. For other keys each modifier is one bit, so popcount counts
    // them: Ctrl alone is strong but only one, Alt+Shift is two but not strong, and Ctrl+Alt
    // passes.
    if (!functionKeys().contains(keyCode_)) {
        const bool strong = modifiers_ & (ModifierBits::command | ModifierBits::control);
        if (std::popcount(modifiers_) < 2 || !strong) return std::string(needsModifiers);
    }
    for (const auto& [name, shortcut] : alongside) {
        // An entry set to off has no combination and clashes with nothing. Key code and modifiers
        // decide a clash; the key text plays no part.
        const auto combo = GlobalShortcuts::combination(shortcut);
        if (combo && *combo == combination()) return symbol() + " is already " + name;
    }
    return std::nullopt;
}

const std::map<std::uint32_t, std::string>& RecordedShortcut::functionKeys() {
    // Besides naming keys, this map decides which ones problem accepts without modifiers, so
    // adding an entry also lifts that requirement for the key.
    static const std::map<std::uint32_t, std::string> keys = {
        {122, "F1"},  {120, "F2"},  {99, "F3"},   {118, "F4"},  {96, "F5"},   {97, "F6"},   {98, "F7"},
        {100, "F8"},  {101, "F9"},  {109, "F10"}, {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"},
        {113, "F15"}, {106, "F16"}, {64, "F17"},  {79, "F18"},  {80, "F19"},  {90, "F20"},
    };
    return keys;
}

// Keys without a printable character, by their Linux names.
const std::map<std::uint32_t, std::string>& RecordedShortcut::namedKeys() {
    // Unlike functionKeys, this map has no say in problem: Space still needs its modifiers.
    static const std::map<std::uint32_t, std::string> keys = {
        {49, "Space"},  {36, "Return"}, {48, "Tab"},      {51, "Backspace"},  {117, "Delete"},
        {53, "Escape"}, {123, "Left"},  {124, "Right"},   {126, "Up"},        {125, "Down"},
        {115, "Home"},  {119, "End"},   {116, "Page Up"}, {121, "Page Down"}, {76, "Enter"},
    };
    return keys;
}

// The maps come first because keys such as Space may send a character that trims to nothing. With
// no usable character, key code 8 gives "#8".
std::string RecordedShortcut::keyName(std::uint32_t keyCode, const std::optional<std::string>& character) {
    if (const auto it = functionKeys().find(keyCode); it != functionKeys().end()) return it->second;
    if (const auto it = namedKeys().find(keyCode); it != namedKeys().end()) return it->second;
    if (character) {
        const auto trimmed = text::Utf8::trimmed(*character, text::Utf8::isWhitespaceOrControl);
        if (!trimmed.empty()) {
            std::string upper;
            // The root locale keeps the name independent of the user's language; Turkish rules
            // would turn "i" into a dotted capital.
            icu::UnicodeString::fromUTF8(trimmed).toUpper(icu::Locale::getRoot()).toUTF8String(upper);
            return upper;
        }
    }
    return "#" + std::to_string(keyCode);
}

// Searching allActions instead of casting the id makes 0 or 4 give none, not an Action without an
// enumerator.
std::optional<GlobalShortcuts::Action> GlobalShortcuts::fromRawValue(std::uint32_t id) {
    for (const auto action : allActions)
        if (rawValue(action) == id) return action;
    return std::nullopt;
}

std::string_view GlobalShortcuts::name(Action action) {
    switch (action) {
    case Action::toggleDictation:
        return "toggleDictation";
    case Action::pasteLast:
        return "pasteLast";
    case Action::correctLast:
        return "correctLast";
    }
    return "";
}

} // namespace sorvane::core
