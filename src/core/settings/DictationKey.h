#pragma once
// The dictation key and how it drives a dictation: the Menu key or one of the right-hand modifiers Alt_R
// (or AltGr), Super_R and Control_R. The stored raw values keep the names the preference files have
// always had ("fn" is the Menu key: Linux keyboards send nothing for fn).

#include <array>
#include <optional>
#include <string_view>

namespace sorvane::core {

enum class DictationKey { menu, rightAlt, rightSuper, rightControl };
enum class DictationKeyMode { hold, toggle };

namespace DictationKeys {
inline constexpr std::array<DictationKey, 4> allCases = {DictationKey::menu, DictationKey::rightAlt,
                                                      DictationKey::rightSuper, DictationKey::rightControl};
inline constexpr DictationKey defaultKey = DictationKey::rightControl;
// "fn", "rightOption", "rightCommand", "rightControl" (a file format).
std::string_view rawValue(DictationKey key);
std::optional<DictationKey> fromRawValue(std::string_view raw);
// The choice in Settings: "Menu key", "Right Alt", "Right Super", "Right Ctrl".
std::string_view label(DictationKey key);
// The key in a sentence ("Hold right Ctrl to dictate"): "Menu", "right Alt", "right Super", "right Ctrl".
std::string_view spoken(DictationKey key);
} // namespace DictationKeys

namespace DictationKeyModes {
inline constexpr std::array<DictationKeyMode, 2> allCases = {DictationKeyMode::hold, DictationKeyMode::toggle};
// "hold", "toggle".
std::string_view rawValue(DictationKeyMode mode);
std::optional<DictationKeyMode> fromRawValue(std::string_view raw);
} // namespace DictationKeyModes

} // namespace sorvane::core
