#pragma once
// The dictation key and how it drives a dictation. Linux keyboards send nothing for fn, so `fn` stands
// for the Menu key; the right-hand modifiers are Alt_R (or AltGr), Super_R and Control_R.

#include <array>
#include <optional>
#include <string_view>

namespace sorvane::core {

enum class HotkeyKey { fn, rightOption, rightCommand, rightControl };
enum class HotkeyMode { hold, toggle };

namespace HotkeyKeys {
inline constexpr std::array<HotkeyKey, 4> allCases = {HotkeyKey::fn, HotkeyKey::rightOption,
                                                      HotkeyKey::rightCommand, HotkeyKey::rightControl};
inline constexpr HotkeyKey defaultKey = HotkeyKey::rightControl;
// "fn", "rightOption", "rightCommand", "rightControl".
std::string_view rawValue(HotkeyKey key);
std::optional<HotkeyKey> fromRawValue(std::string_view raw);
// The choice in Settings: "Menu key", "Right Alt", "Right Super", "Right Ctrl".
std::string_view label(HotkeyKey key);
// The key in a sentence ("Hold right Ctrl to dictate"): "Menu", "right Alt", "right Super", "right Ctrl".
std::string_view spoken(HotkeyKey key);
} // namespace HotkeyKeys

namespace HotkeyModes {
inline constexpr std::array<HotkeyMode, 2> allCases = {HotkeyMode::hold, HotkeyMode::toggle};
// "hold", "toggle".
std::string_view rawValue(HotkeyMode mode);
std::optional<HotkeyMode> fromRawValue(std::string_view raw);
} // namespace HotkeyModes

} // namespace sorvane::core
