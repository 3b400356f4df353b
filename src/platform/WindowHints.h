#pragma once
// What the desktop is asked beyond Qt's window flags: to treat a window as a panel (out of task bars,
// pagers and window switchers, on every desktop, above other windows), and whether a compositor blends
// translucent windows.

class QWindow;

namespace sorvane::platform {

class WindowHints {
public:
    virtual ~WindowHints() = default;
    // Call after the native window exists and before each show (window managers drop the state of a window
    // that was hidden).
    virtual void keepOutOfSwitchers(QWindow& window) = 0;
    virtual bool compositing() = 0;
    // Whether windows that must never take the focus (the pill) are kept from the window manager
    // altogether (override-redirect), because it may give the focus to any window it manages whatever
    // the window asks (XWayland's window manager in wlroots compositors does).
    virtual bool unmanagedPopups() { return false; }
};

} // namespace sorvane::platform
