// The virtual keyboard's own keymaps, read back the way a program reads them: each piece's keymap
// compiled by xkbcommon and its key events played through a keyboard state. Whatever the characters,
// the program must get exactly the text, with no modifier in effect; a paste chord must show its
// letter with exactly its modifiers held.
#include "platform/wayland/OwnKeymap.h"

#include <gtest/gtest.h>
#include <memory>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

using sorvane::platform::PasteChord;
using sorvane::platform::wayland::KeymapPiece;
namespace OwnKeymap = sorvane::platform::wayland::OwnKeymap;

namespace {

struct Program {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(
            xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)),
        xkb_context_unref};

    // What a program reads from one piece: the characters of each key press, and for each press the
    // modifiers in effect and its keysym.
    struct Press {
        xkb_keysym_t sym;
        bool ctrl, shift;
    };
    struct Reading {
        std::u32string text;
        std::vector<Press> presses;
        bool modifiersConsistent = true; // the mods sent with each event are the state's own
    };
    std::optional<Reading> read(const KeymapPiece& piece) {
        // A program compiles the keymap it was sent without any include path: it must be complete.
        std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
            xkb_keymap_new_from_string(context.get(), piece.keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                       XKB_KEYMAP_COMPILE_NO_FLAGS),
            xkb_keymap_unref);
        if (!keymap) return std::nullopt;
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap.get()),
                                                                     xkb_state_unref);
        Reading out;
        for (const auto& e : piece.events) {
            const xkb_keycode_t code = e.key + 8;
            if (e.pressed) {
                const xkb_keysym_t sym = xkb_state_key_get_one_sym(state.get(), code);
                out.presses.push_back({sym,
                                       xkb_state_mod_name_is_active(state.get(), XKB_MOD_NAME_CTRL,
                                                                    XKB_STATE_MODS_EFFECTIVE) > 0,
                                       xkb_state_mod_name_is_active(state.get(), XKB_MOD_NAME_SHIFT,
                                                                    XKB_STATE_MODS_EFFECTIVE) > 0});
                if (const std::uint32_t c = xkb_state_key_get_utf32(state.get(), code))
                    out.text += c == U'\r' ? U'\n' : char32_t(c);
            }
            xkb_state_update_key(state.get(), code, e.pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
            if (xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED) != e.modsDepressed)
                out.modifiersConsistent = false;
        }
        return out;
    }
};

struct TypingCase {
    const char* name;
    std::u32string text;
    std::size_t keysPerPiece;
    std::size_t pieces;
};

class OwnKeymapTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(OwnKeymapTyping, ProgramReadsExactlyTheText) {
    const TypingCase& c = GetParam();
    const auto pieces = OwnKeymap::typing(QString::fromStdU32String(c.text), c.keysPerPiece);
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->size(), c.pieces);
    Program program;
    std::u32string read;
    for (const auto& piece : *pieces) {
        const auto reading = program.read(piece);
        ASSERT_TRUE(reading) << "a keymap that does not compile on its own";
        EXPECT_TRUE(reading->modifiersConsistent);
        for (const auto& press : reading->presses)
            EXPECT_FALSE(press.ctrl || press.shift) << "a character typed with a modifier held";
        read += reading->text;
    }
    // Return reads as a carriage return; the program takes it as the line break.
    EXPECT_EQ(read, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OwnKeymapTyping,
    ::testing::Values(TypingCase{"ascii", U"Hello, World! 42 @ ~ {x}", OwnKeymap::capacity, 1},
                      // The characters a German layout puts on other keys or behind AltGr, and those no
                      // layout has at all.
                      TypingCase{"beyondAnyLayout", U"zY ÄÖÜ äöü ß € @ | \\ — “quoted” 😀 ☺ 日本",
                                 OwnKeymap::capacity, 1},
                      TypingCase{"linesAndTabs", U"one\ntwo\tthree\n", OwnKeymap::capacity, 1},
                      TypingCase{"repeatedLetters", U"aaaa bbbb", OwnKeymap::capacity, 1},
                      // More different characters than a keymap has keys: several pieces in order.
                      TypingCase{"morePiecesThanKeys", U"abcdefg abc", 3, 4},
                      TypingCase{"everyPrintableAscii",
                                 [] {
                                     std::u32string s;
                                     for (char32_t c = 0x20; c < 0x7f; ++c)
                                         s += c;
                                     return s;
                                 }(),
                                 OwnKeymap::capacity, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OwnKeymapLimits, RefusesWhatNoKeyCanCarry) {
    EXPECT_FALSE(OwnKeymap::typing(QStringLiteral("bell\a")));
    EXPECT_FALSE(OwnKeymap::typing(QString()));
}

TEST(OwnKeymapLimits, ManyDifferentCharactersFitTheX11KeyRange) {
    std::u32string text;
    for (char32_t c = 0x4e00; c < 0x4e00 + 600; ++c)
        text += c;
    const auto pieces = OwnKeymap::typing(QString::fromStdU32String(text));
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->size(), 3u); // 247 keys a piece
    Program program;
    std::u32string read;
    for (const auto& piece : *pieces) {
        for (const auto& e : piece.events) {
            EXPECT_GE(e.key + 8, OwnKeymap::firstKeycode);
            EXPECT_LE(e.key + 8, OwnKeymap::lastKeycode);
        }
        read += program.read(piece).value().text;
    }
    EXPECT_EQ(read, text);
}

struct ChordCase {
    PasteChord chord;
    xkb_keysym_t sym;
    bool ctrl, shift;
};

class OwnKeymapChord : public ::testing::TestWithParam<ChordCase> {};

TEST_P(OwnKeymapChord, LetterArrivesWithExactlyItsModifiers) {
    const ChordCase& c = GetParam();
    const auto piece = OwnKeymap::chord(c.chord);
    ASSERT_TRUE(piece);
    Program program;
    const auto reading = program.read(*piece);
    ASSERT_TRUE(reading);
    EXPECT_TRUE(reading->modifiersConsistent);
    ASSERT_FALSE(reading->presses.empty());
    const auto& key = reading->presses.back();
    EXPECT_EQ(xkb_keysym_to_lower(key.sym), c.sym);
    EXPECT_EQ(key.ctrl, c.ctrl);
    EXPECT_EQ(key.shift, c.shift);
    // Every key pressed is released again.
    int down = 0;
    for (const auto& e : piece->events)
        down += e.pressed ? 1 : -1;
    EXPECT_EQ(down, 0);
    EXPECT_EQ(piece->events.back().modsDepressed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Chords, OwnKeymapChord,
                         ::testing::Values(ChordCase{PasteChord::ctrlV, XKB_KEY_v, true, false},
                                           ChordCase{PasteChord::ctrlShiftV, XKB_KEY_v, true, true},
                                           ChordCase{PasteChord::shiftInsert, XKB_KEY_Insert, false, true}));

} // namespace
