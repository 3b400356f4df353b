#include "platform/x11/XTestKeys.h"

#include "platform/KeyTable.h"
#include "platform/x11/Connection.h"

#include <QTimer>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <vector>
#include <xkbcommon/xkbcommon.h>

namespace sorvane::platform {

namespace {

// A key and the modifier bits that select the wanted level of it.
struct Stroke {
    unsigned keycode = 0;
    unsigned mods = 0;
};

// The keyboard layout in use as XKB describes it: which key and level give a character in the current
// group, the keys that set each modifier bit, and the key codes that carry no symbol at all.
class Layout {
public:
    explicit Layout(Display* display)
        : desc_(XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd)) {
        XkbStateRec state;
        if (XkbGetState(display, XkbUseCoreKbd, &state) == Success) {
            group_ = state.group;
            locked_ = state.locked_mods;
        }
    }
    ~Layout() {
        if (desc_) XkbFreeKeyboard(desc_, 0, True);
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    bool valid() const { return desc_ && desc_->map; }
    bool capsLocked() const { return locked_ & LockMask; }

    // The key with the fewest modifiers whose level in the current group yields the keysym (wanted
    // returns true for it). Keypad keys are left out: what they give depends on Num Lock.
    template <typename Wanted>
    std::optional<Stroke> find(Wanted wanted) const {
        std::optional<Stroke> best;
        for (int code = desc_->min_key_code; code <= desc_->max_key_code; ++code) {
            const auto keycode = KeyCode(code);
            const int groups = XkbKeyNumGroups(desc_, keycode);
            if (groups == 0) continue;
            const int group = group_ < groups ? group_ : group_ % groups;
            XkbKeyTypePtr type = XkbKeyKeyType(desc_, keycode, group);
            for (int level = 0; level < type->num_levels; ++level) {
                const KeySym sym = XkbKeySymEntry(desc_, keycode, level, group);
                if (sym == NoSymbol || (sym >= XK_KP_Space && sym <= XK_KP_9) || !wanted(sym)) continue;
                const auto mods = modsOf(type, level);
                if (!mods || !hasKeysFor(*mods)) continue;
                if (!best || std::popcount(*mods) < std::popcount(best->mods)) best = Stroke{keycode, *mods};
            }
        }
        return best;
    }

    // A key that sets the modifier bit (Shift, the third-level shift …); 0 when none does.
    unsigned keyFor(unsigned bit) const {
        for (int code = desc_->min_key_code; code <= desc_->max_key_code; ++code)
            if (desc_->map->modmap && (desc_->map->modmap[code] & bit)) return unsigned(code);
        return 0;
    }

    // Key codes with no symbol in any group, which can be lent a symbol for a moment.
    std::vector<unsigned> spareKeycodes() const {
        std::vector<unsigned> out;
        for (int code = desc_->min_key_code; code <= desc_->max_key_code; ++code) {
            const auto keycode = KeyCode(code);
            bool empty = true;
            for (int i = 0; empty && i < XkbKeyNumSyms(desc_, keycode); ++i)
                empty = XkbKeySymsPtr(desc_, keycode)[i] == NoSymbol;
            if (empty && !(desc_->map->modmap && desc_->map->modmap[code])) out.push_back(unsigned(code));
        }
        return out;
    }

private:
    // The modifier bits that select a level of a key type: none for the first; for the others the
    // smallest set the type maps to it, leaving out Caps Lock (it is turned off while typing).
    static std::optional<unsigned> modsOf(XkbKeyTypePtr type, int level) {
        if (level == 0) return 0u;
        std::optional<unsigned> best;
        for (int i = 0; i < type->map_count; ++i) {
            const XkbKTMapEntryRec& entry = type->map[i];
            if (!entry.active || entry.level != level || (entry.mods.mask & LockMask)) continue;
            if (!best || std::popcount(entry.mods.mask) < std::popcount(*best)) best = entry.mods.mask;
        }
        return best;
    }
    bool hasKeysFor(unsigned mods) const {
        for (unsigned bit = 1; bit <= Mod5Mask; bit <<= 1)
            if ((mods & bit) && keyFor(bit) == 0) return false;
        return true;
    }

    XkbDescPtr desc_;
    int group_ = 0;
    unsigned locked_ = 0;
};

} // namespace

XTestKeys::XTestKeys(OwnKeystrokes& own) : own_(own), connection_(x11::Connection::open()) {
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = connection_ && XTestQueryExtension(connection_->display(), &event, &error, &major, &minor);
    int opcode = 0, xkbEvent = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (hasXTest_)
        XkbQueryExtension(connection_->display(), &opcode, &xkbEvent, &xkbError, &xkbMajor, &xkbMinor);
    giveBackTimer_->setSingleShot(true);
    giveBackTimer_->setInterval(giveBackAfter);
    QObject::connect(giveBackTimer_.get(), &QTimer::timeout, [this] { giveBack(); });
}

XTestKeys::~XTestKeys() {
    giveBack();
}

bool XTestKeys::usable() const {
    return hasXTest_ && connection_->alive();
}

void XTestKeys::releaseHeldModifiers() {
    // Release every modifier key still down (the dictation key's, a shortcut's), so the target sees
    // exactly the keys sent.
    Display* display = connection_->display();
    char down[32] = {};
    XQueryKeymap(display, down);
    if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
            const KeyCode key = modifiers->modifiermap[i];
            if (key && (down[key / 8] & (1 << (key % 8)))) send(key, false);
        }
        XFreeModifiermap(modifiers);
    }
}

bool XTestKeys::paste(PasteChord chord) {
    if (!usable()) return false;
    Display* display = connection_->display();
    std::vector<KeyCode> keys;
    for (const std::uint32_t sym : KeyTable::chordKeysyms(chord)) {
        const KeyCode key = XKeysymToKeycode(display, KeySym(sym));
        if (!key) return false;
        keys.push_back(key);
    }

    const int error = connection_->checked([&] {
        releaseHeldModifiers();
        for (const KeyCode key : keys)
            send(key, true);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            send(*it, false);
    });
    return error == Success;
}

bool XTestKeys::type(const QString& text) {
    if (!usable()) return false;
    Display* display = connection_->display();
    auto layout = std::make_unique<Layout>(display);
    if (!layout->valid()) return false;

    // Every character's keysym, and the key that gives it where the layout has one.
    const auto typed = KeyTable::typedKeysyms(text);
    if (!typed) return false;
    const std::vector<KeySym> syms(typed->begin(), typed->end());
    const auto strokeOf = [&](KeySym sym) {
        if (sym == XK_Return || sym == XK_Tab) return layout->find([&](KeySym s) { return s == sym; });
        const std::uint32_t c = xkb_keysym_to_utf32(xkb_keysym_t(sym));
        return layout->find([&](KeySym s) { return xkb_keysym_to_utf32(xkb_keysym_t(s)) == c; });
    };
    std::vector<KeySym> missing;
    for (const KeySym sym : syms)
        if (!strokeOf(sym) && std::find(missing.begin(), missing.end(), sym) == missing.end())
            missing.push_back(sym);
    // Each spare key carries two of them, the second with Shift.
    const auto room = [&] { return 2 * layout->spareKeycodes().size(); };
    if (missing.size() > room() && !lent_.empty()) {
        giveBack();
        layout = std::make_unique<Layout>(display);
    }
    const std::vector<unsigned> spare = layout->spareKeycodes();
    const unsigned shift = layout->keyFor(ShiftMask);
    if (missing.size() > room() || (missing.size() > 1 && !shift)) return false;

    const int error = connection_->checked([&] {
        // Keys the layout lacks are lent their symbols for the whole text (and a while after: a program
        // may read the new keymap only when it comes to the key).
        std::map<KeySym, Stroke> lentNow;
        for (std::size_t i = 0; i < missing.size(); i += 2) {
            const unsigned keycode = spare[i / 2];
            // A lone symbol goes on both levels: a single letter would be read as its lower and upper case.
            KeySym both[2] = {missing[i], i + 1 < missing.size() ? missing[i + 1] : missing[i]};
            XChangeKeyboardMapping(display, int(keycode), 2, both, 1);
            lent_[keycode] = missing[i];
            lentNow[both[0]] = Stroke{keycode, 0};
            if (both[1] != both[0]) lentNow[both[1]] = Stroke{keycode, ShiftMask};
        }
        if (!missing.empty()) XSync(display, False);

        releaseHeldModifiers();
        const KeyCode capsLock = XKeysymToKeycode(display, XK_Caps_Lock);
        const bool capsOff = layout->capsLocked() && capsLock;
        if (capsOff) {
            send(capsLock, true);
            send(capsLock, false);
        }
        for (const KeySym sym : syms) {
            const auto found = lentNow.find(sym);
            const Stroke stroke = found != lentNow.end() ? found->second : *strokeOf(sym);
            std::vector<unsigned> modifiers;
            for (unsigned bit = 1; bit <= Mod5Mask; bit <<= 1)
                if (stroke.mods & bit) modifiers.push_back(layout->keyFor(bit));
            for (const unsigned key : modifiers)
                send(key, true);
            send(stroke.keycode, true);
            send(stroke.keycode, false);
            for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
                send(*it, false);
        }
        if (capsOff) {
            send(capsLock, true);
            send(capsLock, false);
        }
    });
    if (!lent_.empty()) giveBackTimer_->start();
    return error == Success;
}

void XTestKeys::giveBack() {
    if (lent_.empty() || !usable()) {
        lent_.clear();
        return;
    }
    Display* display = connection_->display();
    connection_->checked([&] {
        for (const auto& [keycode, sym] : lent_) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display, int(keycode), 1, &none, 1);
        }
    });
    lent_.clear();
}

void XTestKeys::send(unsigned keycode, bool pressed) {
    own_.expect(keycode, pressed);
    XTestFakeKeyEvent(connection_->display(), keycode, pressed ? True : False, CurrentTime);
}

} // namespace sorvane::platform
