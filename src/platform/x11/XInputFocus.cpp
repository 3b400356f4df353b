/*
 * Asks the X server for its focus window on each call, and counts None, PointerRoot and the root
 * window as no window.
 */
#include "platform/x11/XInputFocus.h"

#include "platform/x11/Connection.h"

#include <X11/Xlib.h>

namespace sorvane::platform {

XInputFocus::XInputFocus() : connection_(x11::Connection::open()) {}

XInputFocus::~XInputFocus() = default;

bool XInputFocus::onXWindow() const {
    if (!connection_ || !connection_->alive()) return false;
    ::Window focus = None;
    // XGetInputFocus requires this argument; its value isn't used.
    int revert = 0;
    XGetInputFocus(connection_->display(), &focus, &revert);
    return focus != None && focus != PointerRoot && focus != connection_->root();
}

} // namespace sorvane::platform
