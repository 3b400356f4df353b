#pragma once
// Whether this user may read a keyboard event device directly (/dev/input/event*): members of the
// "input" group may, which lets the dictation key be seen in Wayland sessions.

#include <filesystem>

namespace sorvane::platform {

// True when at least one event device in the folder is readable.
bool anyEventDeviceReadable(const std::filesystem::path& folder = "/dev/input");

} // namespace sorvane::platform
