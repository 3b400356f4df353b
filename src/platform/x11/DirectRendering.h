#pragma once
// Whether an X server lets its clients draw with the graphics processor (the DRI3 or DRI2 extension).
// Virtual and remote servers (Xvfb, VNC, remote desktops) offer neither: OpenGL there runs on the
// processor, whatever the machine holds.

#include <QString>

namespace sorvane::platform::x11 {

// The display's answer (DISPLAY when empty); false when there is no X server to ask.
bool offersDirectRendering(const QString& displayName = {});

} // namespace sorvane::platform::x11
