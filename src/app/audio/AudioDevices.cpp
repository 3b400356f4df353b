/*
 * Filters the audio system's sources down to usable input devices. Both lookups go through that
 * filter and ask the system for its sources on each call, so they cannot return a device the list
 * leaves out.
 */
#include "app/audio/AudioDevices.h"

namespace sorvane::app {

std::size_t AudioInputDeviceHash::operator()(const AudioInputDevice& d) const {
    std::size_t h = std::hash<std::uint32_t>{}(d.id);
    h = h * 31 + std::hash<std::string>{}(d.uid);
    h = h * 31 + std::hash<std::string>{}(d.name);
    return h;
}

namespace AudioDevices {

std::vector<AudioInputDevice> inputs(const std::vector<platform::InputSource>& sources) {
    std::vector<AudioInputDevice> out;
    for (const auto& s : sources) {
        if (s.isMonitor || s.channels == 0) continue;
        // An empty UID must not get through: the recorder passes an empty string to mean the
        // default input.
        if (s.uid.empty() || s.name.empty()) continue;
        out.push_back(AudioInputDevice{s.id, s.uid, s.name});
    }
    return out;
}

std::vector<AudioInputDevice> inputs(platform::AudioSystem& system) {
    return inputs(system.sources());
}

std::optional<AudioInputDevice> device(const std::string& uid, platform::AudioSystem& system) {
    for (auto& d : inputs(system))
        if (d.uid == uid) return d;
    return std::nullopt;
}

std::optional<std::string> uid(const std::string& named, platform::AudioSystem& system) {
    // One pass tests both fields, so an earlier device matching by name wins over a later one
    // matching by UID.
    for (auto& d : inputs(system))
        if (d.name == named || d.uid == named) return d.uid;
    return std::nullopt;
}

} // namespace AudioDevices

} // namespace sorvane::app
