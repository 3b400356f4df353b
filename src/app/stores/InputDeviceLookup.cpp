/*
 * Answers the lookup by passing the text and the audio system to AudioDevices.
 */
#include "app/stores/InputDeviceLookup.h"

#include "app/audio/AudioDevices.h"

namespace sorvane::app {

std::optional<std::string> AudioInputLookup::uid(const std::string& nameOrUid) {
    return AudioDevices::uid(nameOrUid, system_);
}

} // namespace sorvane::app
