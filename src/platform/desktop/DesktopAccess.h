#pragma once
// The permission checks on a Linux desktop: the audio server's inputs (PulseAudio), the accessibility
// bus, XInput 2 and the keyboards' event devices; and the ways to ask: the desktop's sound settings, and
// turning accessibility on.

#include "platform/SystemAccess.h"
#include "platform/atspi/AccessibilityStatus.h"
#include "platform/pulse/PulseInputWatch.h"

namespace sorvane::platform {

class DesktopAccess : public SystemAccess {
public:
    core::PermissionState state(core::Permission permission) override;
    bool openSoundSettings() override;
    void enableAccessibility() override;

private:
    PulseInputWatch inputs_;
    AccessibilityStatus accessibility_;
};

} // namespace sorvane::platform
