#include "platform/wayland/OwnKeymap.h"

#include "platform/KeyTable.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

namespace sorvane::platform::wayland {

namespace {

struct ContextFree {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};

// A key of a generated keymap and the symbols on its levels.
struct KeyDef {
    std::uint32_t keycode;
    std::vector<xkb_keysym_t> levels;
    const char* modifier = nullptr; // the real modifier it sets ("Control", "Shift"), if any
};

std::string symbolName(xkb_keysym_t sym) {
    char name[64];
    if (xkb_keysym_get_name(sym, name, sizeof name) <= 0) return {};
    return name;
}

// Compiles the keys into a complete keymap; the text xkbcommon writes back has every include resolved,
// so the compositor and the programs read the same thing without looking anything up.
struct Compiled {
    std::unique_ptr<xkb_keymap, KeymapFree> keymap;
    std::string text;
};
std::optional<Compiled> compile(const std::vector<KeyDef>& keys) {
    std::string source = "xkb_keymap {\n  xkb_keycodes \"sorvane\" {\n    minimum = 8;\n    maximum = 255;\n";
    for (const KeyDef& k : keys)
        source += "    <K" + std::to_string(k.keycode) + "> = " + std::to_string(k.keycode) + ";\n";
    source += "  };\n  xkb_types \"sorvane\" { include \"complete\" };\n"
              "  xkb_compatibility \"sorvane\" { include \"complete\" };\n  xkb_symbols \"sorvane\" {\n";
    for (const KeyDef& k : keys) {
        source += "    key <K" + std::to_string(k.keycode) + "> { [ ";
        for (std::size_t i = 0; i < k.levels.size(); ++i) {
            const std::string name = symbolName(k.levels[i]);
            if (name.empty()) return std::nullopt;
            source += (i ? ", " : "") + name;
        }
        source += " ] };\n";
        if (k.modifier)
            source += std::string("    modifier_map ") + k.modifier + " { <K" + std::to_string(k.keycode) +
                      "> };\n";
    }
    source += "  };\n};\n";

    std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context) return std::nullopt;
    Compiled out;
    out.keymap.reset(xkb_keymap_new_from_string(context.get(), source.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!out.keymap) return std::nullopt;
    char* text = xkb_keymap_get_as_string(out.keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text) return std::nullopt;
    out.text = text;
    std::free(text);
    return out;
}

std::uint32_t modMask(xkb_keymap* keymap, const char* name) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0 : 1u << index;
}

// The protocol's key numbers are XKB key codes less 8 (the evdev numbering).
constexpr std::uint32_t protocolKey(std::uint32_t keycode) {
    return keycode - 8;
}

} // namespace

std::optional<std::vector<KeymapPiece>> OwnKeymap::typing(const QString& text, std::size_t keysPerPiece) {
    keysPerPiece = std::clamp<std::size_t>(keysPerPiece, 1, capacity);
    const auto typed = KeyTable::typedKeysyms(text);
    if (!typed || typed->empty()) return std::nullopt;
    const std::vector<xkb_keysym_t> syms(typed->begin(), typed->end());

    std::vector<KeymapPiece> pieces;
    std::size_t at = 0;
    while (at < syms.size()) {
        // The longest run of characters whose different symbols fit on the keys of one keymap.
        std::map<xkb_keysym_t, std::uint32_t> keyOf;
        std::vector<KeyDef> keys;
        std::size_t end = at;
        for (; end < syms.size(); ++end) {
            if (keyOf.count(syms[end])) continue;
            if (keys.size() == keysPerPiece) break;
            const std::uint32_t keycode = firstKeycode + std::uint32_t(keys.size());
            keyOf[syms[end]] = keycode;
            keys.push_back(KeyDef{keycode, {syms[end]}});
        }
        auto compiled = compile(keys);
        if (!compiled) return std::nullopt;
        KeymapPiece piece;
        piece.keymap = std::move(compiled->text);
        for (std::size_t i = at; i < end; ++i) {
            const std::uint32_t key = protocolKey(keyOf[syms[i]]);
            piece.events.push_back({key, true, 0});
            piece.events.push_back({key, false, 0});
        }
        pieces.push_back(std::move(piece));
        at = end;
    }
    return pieces;
}

std::optional<KeymapPiece> OwnKeymap::chord(PasteChord chord) {
    // The chord's modifiers each on a key of their own, then its key (a letter with both cases, so that it
    // reads the same with Shift held).
    const auto syms = KeyTable::chordKeysyms(chord);
    std::vector<KeyDef> modifiers;
    for (std::size_t i = 0; i + 1 < syms.size(); ++i)
        modifiers.push_back(
            {firstKeycode + std::uint32_t(i), {syms[i]}, syms[i] == XKB_KEY_Control_L ? "Control" : "Shift"});
    const xkb_keysym_t last = syms.back();
    KeyDef key{firstKeycode + std::uint32_t(modifiers.size()), {last}};
    if (xkb_keysym_to_upper(last) != last) key.levels.push_back(xkb_keysym_to_upper(last));
    std::vector<KeyDef> keys = modifiers;
    keys.push_back(key);
    auto compiled = compile(keys);
    if (!compiled) return std::nullopt;

    KeymapPiece piece;
    piece.keymap = std::move(compiled->text);
    std::vector<std::uint32_t> masks;
    std::uint32_t held = 0;
    for (const KeyDef& m : modifiers) {
        held |= modMask(compiled->keymap.get(),
                        m.modifier == std::string("Control") ? XKB_MOD_NAME_CTRL : XKB_MOD_NAME_SHIFT);
        masks.push_back(held);
        piece.events.push_back({protocolKey(m.keycode), true, held});
    }
    piece.events.push_back({protocolKey(key.keycode), true, held});
    piece.events.push_back({protocolKey(key.keycode), false, held});
    for (std::size_t i = modifiers.size(); i-- > 0;) {
        held = i ? masks[i - 1] : 0;
        piece.events.push_back({protocolKey(modifiers[i].keycode), false, held});
    }
    return piece;
}

} // namespace sorvane::platform::wayland
