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
};

} // namespace sorvane::platform
