#pragma once
// Whether one of the X server's own windows has the keyboard focus. Under XWayland this tells an
// XWayland window (reached with XTest) from a native Wayland window: while a native window is focused the
// compositor leaves XWayland's input focus on no window (None or PointerRoot).

#include <memory>

namespace sorvane::platform {

namespace x11 {
class Connection;
}

class XInputFocus {
public:
    // Opens a connection of its own to the display in $DISPLAY.
    XInputFocus();
    ~XInputFocus();

    // False without an X server, or when the focus is on no window of it.
    bool onXWindow() const;

private:
    std::unique_ptr<x11::Connection> connection_;
};

} // namespace sorvane::platform
