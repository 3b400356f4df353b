#pragma once
// The machine's input devices: the audio server's sources that are not monitors of an output and have
// at least one channel. The UID is the source's name, the name its description.

#include "platform/AudioSystem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::app {

struct AudioInputDevice {
    std::uint32_t id = 0;
    std::string uid;
    std::string name;
    bool operator==(const AudioInputDevice&) const = default;
};

struct AudioInputDeviceHash {
    std::size_t operator()(const AudioInputDevice& d) const;
};

namespace AudioDevices {

// The input devices among the given sources, in their order.
std::vector<AudioInputDevice> inputs(const std::vector<platform::InputSource>& sources);
std::vector<AudioInputDevice> inputs(platform::AudioSystem& system);
// The first input device with exactly that UID.
std::optional<AudioInputDevice> device(const std::string& uid, platform::AudioSystem& system);
// The UID of the first input device whose name or UID equals the argument.
std::optional<std::string> uid(const std::string& named, platform::AudioSystem& system);

} // namespace AudioDevices

} // namespace sorvane::app
