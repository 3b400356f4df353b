#include "app/Backends.h"

#include "platform/process/ChildProcessRuntime.h"
#include "platform/process/ProcessRelauncher.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/SystemOutput.h"
#include "platform/x11/X11IdleTime.h"

namespace sorvane::app::Backends {

std::shared_ptr<platform::AudioSystem> audioSystem() {
    return std::make_shared<platform::PulseAudioSystem>();
}

std::unique_ptr<core::OutputDevice> outputDevice() {
    return std::make_unique<platform::SystemOutput>();
}

std::unique_ptr<platform::WorkletRuntime> workletRuntime(const std::filesystem::path& resourceDir) {
    return std::make_unique<platform::ChildProcessRuntime>(resourceDir);
}

std::shared_ptr<platform::IdleTime> idleTime() {
    return std::make_shared<platform::X11IdleTime>();
}

std::shared_ptr<platform::Relauncher> relauncher() {
    return std::make_shared<platform::ProcessRelauncher>();
}

} // namespace sorvane::app::Backends
