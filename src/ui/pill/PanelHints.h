#pragma once
// X11 hints that make the pill's window a panel: out of task bars, pagers and window switchers, on every
// desktop, above other windows; and whether a compositor blends translucent windows. Without an X11
// connection (offscreen, Wayland) the hints do nothing and a compositor is assumed.

class QWindow;

namespace sorvane::ui::x11 {

// Sets the hints on the window's native window; call after it exists and before each show (window
// managers drop the state of a window that was hidden).
void keepOutOfSwitchers(QWindow& window);
bool compositing();

} // namespace sorvane::ui::x11
