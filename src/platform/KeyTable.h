#pragma once
// The one table between the abstract key codes and modifier bits stored in the shortcut settings and
// the keys of a Linux keyboard: X keysyms (the numbers X11 and XKB use for a key's meaning) and their
// XKB names. The X11 hot keys grab through it, the desktop portal names its triggers with it, and the
// shortcut recorder turns the keysym of a pressed key back into a stored key code.

#include "core/settings/Shortcuts.h"
#include "platform/KeySynthesizer.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::platform::KeyTable {

struct Key {
    std::uint32_t keyCode; // the stored abstract key code
    std::uint32_t keysym;  // the X keysym of the unshifted key
    std::string_view name; // the keysym's XKB name ("space", "v", "F5", "Return")
};

// Every key the table knows, in key-code order.
std::span<const Key> keys();
// The keysym of a stored key code; none for a code with no Linux key.
std::optional<std::uint32_t> keysym(std::uint32_t keyCode);
// The stored key code of a keysym. Shifted forms of the same key fold onto it (an upper-case letter
// onto its letter, ISO_Left_Tab onto Tab); none for keys without a stored code.
std::optional<std::uint32_t> keyCode(std::uint32_t keysym);
// The XKB name of a stored key code's keysym.
std::optional<std::string_view> name(std::uint32_t keyCode);

// The four modifiers a shortcut may hold, in display order: Ctrl, Alt, Shift, Super.
enum class Modifier { control, alt, shift, super };
struct ModifierKey {
    Modifier modifier;
    std::uint32_t bit;            // the stored modifier bit (core::ModifierBits)
    std::string_view triggerName; // its name in a desktop shortcut trigger ("CTRL", "ALT", "SHIFT", "LOGO")
};
inline constexpr std::array<ModifierKey, 4> modifiers = {{
    {Modifier::control, core::ModifierBits::control, "CTRL"},
    {Modifier::alt, core::ModifierBits::option, "ALT"},
    {Modifier::shift, core::ModifierBits::shift, "SHIFT"},
    {Modifier::super, core::ModifierBits::command, "LOGO"},
}};

// The keysym a character is typed as: Return for a line break, Tab for a tab; none for other control
// characters and for a character no keysym stands for.
std::optional<std::uint32_t> typedKeysym(char32_t c);
// The keysyms a text is typed as, one per character; none when a character has none.
std::optional<std::vector<std::uint32_t>> typedKeysyms(const QString& text);

// The keysyms of a paste chord in the order they are pressed: its modifiers (Control_L, Shift_L), then
// its key (v, Insert).
std::vector<std::uint32_t> chordKeysyms(PasteChord chord);

// A combination as a desktop shortcut trigger: modifier names then the key's XKB name, joined with "+"
// ("CTRL+ALT+space"); none when the key has no Linux key.
std::optional<std::string> trigger(const core::KeyCombination& combination);

} // namespace sorvane::platform::KeyTable
