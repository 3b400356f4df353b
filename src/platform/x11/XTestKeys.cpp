#include "platform/x11/XTestKeys.h"

#include "platform/x11/Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace sorvane::platform {

XTestKeys::XTestKeys(OwnKeystrokes& own) : own_(own), connection_(x11::Connection::open()) {
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = connection_ && XTestQueryExtension(connection_->display(), &event, &error, &major, &minor);
}

XTestKeys::~XTestKeys() = default;

bool XTestKeys::paste(PasteChord chord) {
    if (!hasXTest_ || !connection_->alive()) return false;
    Display* display = connection_->display();
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    const bool withShift = chord == PasteChord::ctrlShiftV;
    if (!control || !v || (withShift && !shift)) return false;

    const int error = connection_->checked([&] {
        // Release every modifier key still down (the dictation key's, a shortcut's), so the target sees
        // exactly the chord.
        char down[32] = {};
        XQueryKeymap(display, down);
        if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
            for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
                const KeyCode key = modifiers->modifiermap[i];
                if (key && (down[key / 8] & (1 << (key % 8)))) send(key, false);
            }
            XFreeModifiermap(modifiers);
        }
        send(control, true);
        if (withShift) send(shift, true);
        send(v, true);
        send(v, false);
        if (withShift) send(shift, false);
        send(control, false);
    });
    return error == Success;
}

void XTestKeys::send(unsigned keycode, bool pressed) {
    own_.expect(keycode, pressed);
    XTestFakeKeyEvent(connection_->display(), keycode, pressed ? True : False, CurrentTime);
}

} // namespace sorvane::platform
