/*
 * Stops at the first entry whose name begins with "event" and that this process may read; a folder
 * that cannot be opened gives false.
 */
#include "platform/evdev/EventDeviceAccess.h"

#include <unistd.h>

namespace sorvane::platform {

bool anyEventDeviceReadable(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("event") && ::access(entry.path().c_str(), R_OK) == 0) return true;
    }
    return false;
}

} // namespace sorvane::platform
