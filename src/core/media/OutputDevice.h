#pragma once
// The system's default sound output, as far as muting media during a dictation needs it.

namespace sorvane::core {

class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    // Whether the output is muted now.
    virtual bool isMuted() = 0;
    // Whether some other program is producing sound.
    virtual bool isPlaying() = 0;
    // Mutes (true) or unmutes (false).
    virtual void setMuted(bool muted) = 0;
};

} // namespace sorvane::core
