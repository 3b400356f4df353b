#pragma once
// Whether the X server (XWayland included) offers XInput 2, which the dictation key monitor needs.

namespace sorvane::platform {

// Asks the X server of $DISPLAY once per process; false without a display.
bool hasXInput2();

} // namespace sorvane::platform
