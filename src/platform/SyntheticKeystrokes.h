#pragma once
// How Sorvane's own keystrokes are told from the user's. Every keystroke Sorvane synthesises (the paste
// chord) goes through XTest, and the X server reports XTest input as coming from the slave device
// "Virtual core XTEST keyboard". XInput2 raw events carry that device as their source, so the
// dictation-key monitor skips raw key events whose source device's name ends with xtestKeyboardSuffix.
// (Keyboards read through evdev never see XTest input.)

#include <string_view>

namespace sorvane::platform::SyntheticKeystrokes {

inline constexpr std::string_view xtestKeyboardSuffix = "XTEST keyboard";

// Whether an input device (by its XInput2 name) is the XTest keyboard that carries synthetic keystrokes.
inline bool isSyntheticKeyboard(std::string_view deviceName) {
    return deviceName.ends_with(xtestKeyboardSuffix);
}

} // namespace sorvane::platform::SyntheticKeystrokes
