#pragma once
// The values of the system-wide shortcuts: the fixed choices for start/stop and paste-last
// (GlobalShortcut), the user's recorded combination for correct-last (RecordedShortcut) and the three
// hot-key actions. Key codes and modifier bits are the abstract values stored in the settings; the X11
// layer maps them to keysyms. Everything shown to the user uses Linux key names joined with "+".

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvane::core {

// Modifier bits of a shortcut. Super is the key the bits call command, Alt the one they call option.
namespace ModifierBits {
inline constexpr std::uint32_t command = 0x100; // Super
inline constexpr std::uint32_t shift = 0x200;
inline constexpr std::uint32_t option = 0x800; // Alt
inline constexpr std::uint32_t control = 0x1000;
inline constexpr std::uint32_t all = command | shift | option | control; // 0x1B00
} // namespace ModifierBits

// Abstract key codes the shortcut values name directly.
namespace KeyCodes {
inline constexpr std::uint32_t space = 49;
inline constexpr std::uint32_t v = 9;
inline constexpr std::uint32_t c = 8;
inline constexpr std::uint32_t e = 14;
inline constexpr std::uint32_t escape = 53;
inline constexpr std::uint32_t deleteBackward = 51;
inline constexpr std::uint32_t deleteForward = 117;
} // namespace KeyCodes

// A key code with its modifier bits: what is registered with the hot-key service.
struct KeyCombination {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    bool operator==(const KeyCombination&) const = default;
};

// The key equivalent shown beside a menu item: the key ("space", "v", …) and its modifier bits.
struct KeyEquivalent {
    std::string key;
    std::uint32_t modifiers = 0;
    bool operator==(const KeyEquivalent&) const = default;
};

// The modifier names for the given bits, in the order Ctrl, Alt, Shift, Super, each followed by "+"
// ("Ctrl+Alt+"); empty when no bit is set.
std::string modifierPrefix(std::uint32_t modifiers);

enum class GlobalShortcut {
    off,
    optionSpace,
    controlOptionSpace,
    commandShiftSpace,
    controlCommandV,
    controlOptionV,
    commandShiftV,
    controlOptionC,
    controlCommandE,
};

namespace GlobalShortcuts {
inline constexpr std::array<GlobalShortcut, 9> allCases = {
    GlobalShortcut::off,
    GlobalShortcut::optionSpace,
    GlobalShortcut::controlOptionSpace,
    GlobalShortcut::commandShiftSpace,
    GlobalShortcut::controlCommandV,
    GlobalShortcut::controlOptionV,
    GlobalShortcut::commandShiftV,
    GlobalShortcut::controlOptionC,
    GlobalShortcut::controlCommandE,
};
// The choices offered in Settings, in display order.
inline constexpr std::array<GlobalShortcut, 4> toggleChoices = {
    GlobalShortcut::optionSpace, GlobalShortcut::controlOptionSpace, GlobalShortcut::commandShiftSpace,
    GlobalShortcut::off};
inline constexpr std::array<GlobalShortcut, 4> pasteChoices = {
    GlobalShortcut::controlCommandV, GlobalShortcut::controlOptionV, GlobalShortcut::commandShiftV,
    GlobalShortcut::off};
inline constexpr GlobalShortcut defaultToggle = GlobalShortcut::controlOptionSpace;
inline constexpr GlobalShortcut defaultPaste = GlobalShortcut::controlCommandV;

// The stored form: the case name ("controlOptionSpace").
std::string_view rawValue(GlobalShortcut shortcut);
// The case whose raw value is exactly the text, or none.
std::optional<GlobalShortcut> fromRawValue(std::string_view text);
// Key code and modifiers; none for off.
std::optional<KeyCombination> combination(GlobalShortcut shortcut);
// The key without modifiers ("Space", "V", "C", "E"); empty for off.
std::string_view keyLabel(GlobalShortcut shortcut);
// What the user sees: "Off", "Alt+Space", "Ctrl+Alt+Space", "Shift+Super+Space", "Ctrl+Super+V", …
std::string symbol(GlobalShortcut shortcut);
// The key equivalent of the matching menu item; none for off.
std::optional<KeyEquivalent> keyboardShortcut(GlobalShortcut shortcut);
} // namespace GlobalShortcuts

// A key combination the user recorded. The modifiers are always masked to the four modifier bits.
class RecordedShortcut {
public:
    RecordedShortcut(std::uint32_t keyCode, std::uint32_t modifiers, std::string key);

    // Reads the stored form: a GlobalShortcut raw value (off gives none) or "keyCode:modifiers:key".
    static std::optional<RecordedShortcut> fromRawValue(std::string_view text);
    // The stored form, "8:6144:C".
    std::string rawValue() const;

    std::uint32_t keyCode() const { return keyCode_; }
    std::uint32_t modifiers() const { return modifiers_; }
    const std::string& key() const { return key_; }
    KeyCombination combination() const { return {keyCode_, modifiers_}; }
    // Modifier names then the key: "Ctrl+Alt+C", "F5".
    std::string symbol() const;

    // Why this combination cannot be used beside the named global shortcuts, or none.
    std::optional<std::string>
    problem(const std::vector<std::pair<std::string, GlobalShortcut>>& alongside) const;

    // The display name of a key: a function-key name, a named key, else the key's characters trimmed
    // and upper-cased, else "#" and the key code.
    static std::string keyName(std::uint32_t keyCode, const std::optional<std::string>& character);

    static const std::map<std::uint32_t, std::string>& functionKeys();
    static const std::map<std::uint32_t, std::string>& namedKeys();
    // The message for a combination that is too weak to be a system-wide shortcut.
    static constexpr std::string_view needsModifiers =
        "Use two modifier keys with Super or Ctrl, like Ctrl+Alt+C";

    bool operator==(const RecordedShortcut&) const = default;

private:
    std::uint32_t keyCode_;
    std::uint32_t modifiers_;
    std::string key_;
};

namespace GlobalShortcuts {
// The three hot-key actions; the raw value is also the id of the registered hot key.
enum class Action : std::uint32_t { toggleDictation = 1, pasteLast = 2, correctLast = 3 };
inline constexpr std::array<Action, 3> allActions = {Action::toggleDictation, Action::pasteLast,
                                                     Action::correctLast};
// The signature of the registered hot keys, the four characters "SRVN" as one number.
inline constexpr std::uint32_t signature =
    (std::uint32_t('S') << 24) | (std::uint32_t('R') << 16) | (std::uint32_t('V') << 8) | std::uint32_t('N');
inline constexpr std::uint32_t rawValue(Action action) {
    return static_cast<std::uint32_t>(action);
}
// The action with the given hot-key id, or none for any other id.
std::optional<Action> fromRawValue(std::uint32_t id);
// The case name ("toggleDictation").
std::string_view name(Action action);
} // namespace GlobalShortcuts

} // namespace sorvane::core
