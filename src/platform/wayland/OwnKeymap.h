#pragma once
// The keymaps the virtual keyboard types with: generated for each piece of work, holding exactly the
// keys it needs, so a keystroke means the same whatever layout the user has chosen. Each character of a
// text gets a key of its own with that one symbol (no Shift, no AltGr, no dead keys); a paste chord gets
// its modifier keys and the key with the letter's two cases, as on a real keyboard. A text with more
// different characters than a keymap has keys is typed in several pieces, each with its own keymap.

#include "platform/KeySynthesizer.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::platform::wayland {

// One press or release: the key as the protocol counts it (evdev numbering, XKB key code less 8) and
// the modifier bits in effect after it (the keymap's own modifier indices).
struct KeyEvent {
    std::uint32_t key = 0;
    bool pressed = false;
    std::uint32_t modsDepressed = 0;
};

// A keymap and the key presses and releases to send with it.
struct KeymapPiece {
    std::string keymap; // complete XKB text (no includes left), as compiled by xkbcommon
    std::vector<KeyEvent> events;
};

namespace OwnKeymap {
// Key codes a keymap may use: XKB codes 9 to 255, which X clients (XWayland) can read as well.
inline constexpr std::uint32_t firstKeycode = 9;
inline constexpr std::uint32_t lastKeycode = 255;
inline constexpr std::size_t capacity = lastKeycode - firstKeycode + 1;

// The pieces that type text, each with at most `keysPerPiece` different keys; none when a character
// cannot be typed (before anything is planned), and none for an empty text.
std::optional<std::vector<KeymapPiece>> typing(const QString& text, std::size_t keysPerPiece = capacity);
// The keymap and key events of a paste chord: the modifiers pressed first and released last.
std::optional<KeymapPiece> chord(PasteChord chord);
} // namespace OwnKeymap

} // namespace sorvane::platform::wayland
