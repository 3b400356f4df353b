#include "core/settings/DictationKey.h"

namespace sorvane::core {

namespace {

struct KeyNames {
    std::string_view raw, label, spoken;
};

KeyNames names(DictationKey key) {
    switch (key) {
    case DictationKey::menu:
        return {"fn", "Menu key", "Menu"};
    case DictationKey::rightAlt:
        return {"rightOption", "Right Alt", "right Alt"};
    case DictationKey::rightSuper:
        return {"rightCommand", "Right Super", "right Super"};
    case DictationKey::rightControl:
        return {"rightControl", "Right Ctrl", "right Ctrl"};
    }
    return {"rightControl", "Right Ctrl", "right Ctrl"};
}

} // namespace

std::string_view DictationKeys::rawValue(DictationKey key) {
    return names(key).raw;
}

std::optional<DictationKey> DictationKeys::fromRawValue(std::string_view raw) {
    for (const auto key : allCases)
        if (rawValue(key) == raw) return key;
    return std::nullopt;
}

std::string_view DictationKeys::label(DictationKey key) {
    return names(key).label;
}

std::string_view DictationKeys::spoken(DictationKey key) {
    return names(key).spoken;
}

std::string_view DictationKeyModes::rawValue(DictationKeyMode mode) {
    return mode == DictationKeyMode::toggle ? "toggle" : "hold";
}

std::optional<DictationKeyMode> DictationKeyModes::fromRawValue(std::string_view raw) {
    for (const auto mode : allCases)
        if (rawValue(mode) == raw) return mode;
    return std::nullopt;
}

} // namespace sorvane::core
