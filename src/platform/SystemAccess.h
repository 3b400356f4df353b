#pragma once
// What the desktop lets Sorvane do, read for the permission checks, and the ways to ask for more. The
// reads are cheap (kept current from the servers' own events) because the application polls them every
// 1.5 seconds on the main thread:
// - microphone: granted while the audio server answers and offers at least one input source;
// - accessibility: granted while the accessibility bus answers with accessibility enabled and the X server
//   offers XInput2 (what key monitoring and insertion need);
// - input monitoring: granted when a keyboard event device (/dev/input/event*) is readable.

#include "core/permissions/Permission.h"

#include <string>

namespace sorvane::platform {

class SystemAccess {
public:
    virtual ~SystemAccess() = default;
    virtual core::PermissionState state(core::Permission permission) = 0;

    // Opens the desktop's sound settings when one is installed; false when there is none.
    virtual bool openSoundSettings() = 0;
    // Turns the desktop's accessibility on (the accessibility bus's IsEnabled).
    virtual void enableAccessibility() = 0;
};

// How a user gets read access to the keyboards' event devices.
inline constexpr const char* inputGroupHelp =
    "To let Sorvane read the dictation key directly from the keyboard, add yourself to the \"input\" "
    "group — in a terminal: sudo usermod -aG input $USER — then log out and back in.";

} // namespace sorvane::platform
