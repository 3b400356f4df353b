/*
 * Turns the dictation key and its mode into stored names and back through two EnumNames tables,
 * and the key into display wording through one switch, so that wording can change without touching
 * the file format.
 */
#include "core/settings/DictationKey.h"

#include "text/EnumNames.h"

namespace sorvane::core {

namespace {

struct KeyNames {
    std::string_view label, spoken;
};

// The return after the switch serves a value outside the enumeration, such as one made by a cast,
// with the wording of the default key.
KeyNames names(DictationKey key) {
    switch (key) {
    case DictationKey::menu:
        return {"Menu key", "Menu"};
    case DictationKey::rightAlt:
        return {"Right Alt", "right Alt"};
    case DictationKey::rightSuper:
        return {"Right Super", "right Super"};
    case DictationKey::rightControl:
        return {"Right Ctrl", "right Ctrl"};
    }
    return {"Right Ctrl", "right Ctrl"};
}

// These strings differ from the enumerators: rightAlt is stored as "rightOption". Changing one
// leaves preference files that hold the old string without a match.
constexpr EnumNames<DictationKey, 4> keyNames{{{{DictationKey::menu, "fn"},
                                               {DictationKey::rightAlt, "rightOption"},
                                               {DictationKey::rightSuper, "rightCommand"},
                                               {DictationKey::rightControl, "rightControl"}}}};
constexpr EnumNames<DictationKeyMode, 2> modeNames{
    {{{DictationKeyMode::hold, "hold"}, {DictationKeyMode::toggle, "toggle"}}}};

} // namespace

std::string_view DictationKeys::rawValue(DictationKey key) {
    return keyNames.rawValue(key);
}

std::optional<DictationKey> DictationKeys::fromRawValue(std::string_view raw) {
    return keyNames.fromRawValue(raw);
}

std::string_view DictationKeys::label(DictationKey key) {
    return names(key).label;
}

std::string_view DictationKeys::spoken(DictationKey key) {
    return names(key).spoken;
}

std::string_view DictationKeyModes::rawValue(DictationKeyMode mode) {
    return modeNames.rawValue(mode);
}

std::optional<DictationKeyMode> DictationKeyModes::fromRawValue(std::string_view raw) {
    return modeNames.fromRawValue(raw);
}

} // namespace sorvane::core
