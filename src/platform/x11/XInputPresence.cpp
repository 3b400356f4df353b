/*
 * Opens a short-lived X connection to ask for XInput 2 and keeps the answer in a function-local
 * static, so later calls open none.
 */
#include "platform/x11/XInputPresence.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace sorvane::platform {

bool hasXInput2() {
    static const bool present = [] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        int opcode = 0, event = 0, error = 0;
        // The wanted version, 2.0, which XIQueryVersion overwrites with the supported one.
        int major = 2, minor = 0;
        const bool ok = XQueryExtension(display, "XInputExtension", &opcode, &event, &error) &&
                        XIQueryVersion(display, &major, &minor) == Success;
        XCloseDisplay(display);
        return ok;
    }();
    return present;
}

} // namespace sorvane::platform
