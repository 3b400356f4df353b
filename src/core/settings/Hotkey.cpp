/*
 * Turns keys and modes into their texts and back, with no state. Both reverse lookups run the
 * forward mapping over allCases and compare, so the two directions can't disagree, but a new case
 * must also be in allCases to be readable from its stored text.
 */
#include "core/settings/Hotkey.h"

namespace sorvane::core {

namespace {

struct KeyNames {
    std::string_view raw, label, spoken;
};

KeyNames names(HotkeyKey key) {
    switch (key) {
    case HotkeyKey::fn:
        return {"fn", "Menu key", "Menu"};
    case HotkeyKey::rightOption:
        return {"rightOption", "Right Alt", "right Alt"};
    case HotkeyKey::rightCommand:
        return {"rightCommand", "Right Super", "right Super"};
    case HotkeyKey::rightControl:
        return {"rightControl", "Right Ctrl", "right Ctrl"};
    }
    // Reached only by a value cast from outside the enum; it gets the texts of defaultKey.
    return {"rightControl", "Right Ctrl", "right Ctrl"};
}

} // namespace

std::string_view HotkeyKeys::rawValue(HotkeyKey key) {
    return names(key).raw;
}

std::optional<HotkeyKey> HotkeyKeys::fromRawValue(std::string_view raw) {
    // The comparison is exact, so "Fn" or an empty text gives none.
    for (const auto key : allCases)
        if (rawValue(key) == raw) return key;
    return std::nullopt;
}

std::string_view HotkeyKeys::label(HotkeyKey key) {
    return names(key).label;
}

std::string_view HotkeyKeys::spoken(HotkeyKey key) {
    return names(key).spoken;
}

std::string_view HotkeyModes::rawValue(HotkeyMode mode) {
    return mode == HotkeyMode::toggle ? "toggle" : "hold";
}

std::optional<HotkeyMode> HotkeyModes::fromRawValue(std::string_view raw) {
    for (const auto mode : allCases)
        if (rawValue(mode) == raw) return mode;
    return std::nullopt;
}

} // namespace sorvane::core
