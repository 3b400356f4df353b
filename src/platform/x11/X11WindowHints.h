#pragma once
// The panel hints on X11, on Qt's own connection to the display the windows live on: _NET_WM_STATE
// (skip task bar, pager and switcher, above, sticky) and _NET_WM_DESKTOP; a compositor is one that owns
// the _NET_WM_CM_S<screen> selection. Without an X11 display (offscreen, native Wayland) the hints do
// nothing and a compositor is assumed.

#include "platform/WindowHints.h"

namespace sorvane::platform {

class X11WindowHints : public WindowHints {
public:
    // unmanagedPopups: the display is XWayland in a Wayland session.
    explicit X11WindowHints(bool unmanagedPopups = false) : unmanagedPopups_(unmanagedPopups) {}

    void keepOutOfSwitchers(QWindow& window) override;
    bool compositing() override;
    bool unmanagedPopups() override { return unmanagedPopups_; }

private:
    bool unmanagedPopups_;
};

} // namespace sorvane::platform
