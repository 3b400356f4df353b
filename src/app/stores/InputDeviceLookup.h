#pragma once
// Finds an audio input device by its name or its UID, for the SORVANE_INPUT_DEVICE override of the
// settings. The real lookup asks the audio server (AudioDevices); tests give fixed answers.

#include "platform/AudioSystem.h"

#include <optional>
#include <string>

namespace sorvane::app {

class InputDeviceLookup {
public:
    virtual ~InputDeviceLookup() = default;
    // The UID of the first input device whose name or UID equals the text, or none.
    virtual std::optional<std::string> uid(const std::string& nameOrUid) = 0;
};

// The input devices of an audio system.
class AudioInputLookup : public InputDeviceLookup {
public:
    explicit AudioInputLookup(platform::AudioSystem& system) : system_(system) {}
    std::optional<std::string> uid(const std::string& nameOrUid) override;

private:
    platform::AudioSystem& system_;
};

} // namespace sorvane::app
