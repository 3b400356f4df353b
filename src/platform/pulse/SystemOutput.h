#pragma once
// The default output on PulseAudio: the default sink's mute, and whether another process plays sound
// (an uncorked sink input whose client is another process). Every call asks the server afresh.

#include "core/media/OutputDevice.h"

namespace sorvane::platform {

class SystemOutput : public core::OutputDevice {
public:
    bool isMuted() override;
    bool isPlaying() override;
    void setMuted(bool muted) override;
};

} // namespace sorvane::platform
