#pragma once
// Whether this machine has a graphics processor this user can draw with: a DRM render node of a
// hardware driver that the user may open, or NVIDIA's own driver. Without one, OpenGL runs on the
// processor (llvmpipe), which costs the interface far more memory and time than Qt Quick's software
// renderer.

#include <filesystem>

namespace sorvane::platform::GraphicsDevices {

// Looks below `root` at sys/class/drm/renderD* (the driver behind each node; vgem and vkms are not
// graphics processors) and at dev/dri/renderD* and dev/nvidiactl (present and open for reading and
// writing to this user).
bool hasGpu(const std::filesystem::path& root = "/");

} // namespace sorvane::platform::GraphicsDevices
