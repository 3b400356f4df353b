#include "platform/desktop/GraphicsDevices.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using sorvane::platform::GraphicsDevices::hasGpu;
using sorvane::testing::TempFolder;

namespace {

// A render node as the kernel shows it: its sysfs entry naming the driver, and (unless left out) its
// device file.
void renderNode(const fs::path& root, const std::string& node, const std::string& driver,
                bool deviceFile = true) {
    fs::create_directories(root / "sys/bus/drivers" / driver);
    fs::create_directories(root / "sys/class/drm" / node / "device");
    fs::create_directory_symlink(root / "sys/bus/drivers" / driver,
                                 root / "sys/class/drm" / node / "device/driver");
    if (!deviceFile) return;
    fs::create_directories(root / "dev/dri");
    std::ofstream(root / "dev/dri" / node) << "";
}

struct Machine {
    const char* what;
    std::vector<std::pair<std::string, std::string>> nodes; // render node, driver
    bool deviceFiles;
    bool nvidiaDevice;
    bool gpu;
};

TEST(GraphicsDevices, AGpuIsAHardwareRenderNodeOrNvidiasDeviceThisUserCanOpen) {
    const Machine machines[] = {
        {"nothing at all (a container, a server)", {}, true, false, false},
        {"an Intel render node", {{"renderD128", "i915"}}, true, false, true},
        {"an AMD node after a software one",
         {{"renderD128", "vgem"}, {"renderD129", "amdgpu"}},
         true,
         false,
         true},
        {"only the virtual GEM and KMS drivers",
         {{"renderD128", "vgem"}, {"renderD129", "vkms"}},
         true,
         false,
         false},
        {"a node whose device file is missing", {{"renderD128", "i915"}}, false, false, false},
        {"NVIDIA's own driver without DRM nodes", {}, true, true, true},
    };
    for (const Machine& machine : machines) {
        TempFolder root;
        fs::create_directories(root / "sys/class/drm");
        for (const auto& [node, driver] : machine.nodes)
            renderNode(root.path(), node, driver, machine.deviceFiles);
        // A display connector's entry is not a render node.
        fs::create_directories(root / "sys/class/drm/card0-HDMI-A-1");
        if (machine.nvidiaDevice) {
            fs::create_directories(root / "dev");
            std::ofstream(root / "dev/nvidiactl") << "";
        }
        EXPECT_EQ(hasGpu(root.path()), machine.gpu) << machine.what;
    }
}

} // namespace
