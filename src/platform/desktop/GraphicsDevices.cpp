#include "platform/desktop/GraphicsDevices.h"

#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorvane::platform::GraphicsDevices {

namespace {

bool usable(const fs::path& device) {
    std::error_code ec;
    return fs::exists(device, ec) && ::access(device.c_str(), R_OK | W_OK) == 0;
}

// Kernel drivers that offer a render node without a graphics processor behind it.
bool softwareDriver(const std::string& name) {
    return name == "vgem" || name == "vkms";
}

} // namespace

bool hasGpu(const fs::path& root) {
    if (usable(root / "dev/nvidiactl")) return true;
    std::error_code ec;
    for (fs::directory_iterator it(root / "sys/class/drm", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string node = it->path().filename().string();
        if (node.rfind("renderD", 0) != 0) continue;
        std::error_code linkError;
        const fs::path driver = fs::read_symlink(it->path() / "device/driver", linkError);
        if (linkError || softwareDriver(driver.filename().string())) continue;
        if (usable(root / "dev/dri" / node)) return true;
    }
    return false;
}

} // namespace sorvane::platform::GraphicsDevices
