#include "app/Backends.h"

#include "platform/desktop/DesktopAccess.h"
#include "platform/process/ChildProcessRuntime.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/PulseSoundPlayer.h"
#include "platform/pulse/SystemOutput.h"

namespace sorvane::app::Backends {

std::shared_ptr<platform::AudioSystem> audioSystem() {
    return std::make_shared<platform::PulseAudioSystem>();
}

std::unique_ptr<core::OutputDevice> outputDevice() {
    return std::make_unique<platform::SystemOutput>();
}

std::unique_ptr<platform::SystemAccess> systemAccess() {
    return std::make_unique<platform::DesktopAccess>();
}

std::unique_ptr<platform::SoundPlayer> soundPlayer(const std::filesystem::path& resourceDir) {
    return std::make_unique<platform::PulseSoundPlayer>(resourceDir / "sounds");
}

std::unique_ptr<platform::WorkletRuntime> workletRuntime(const std::filesystem::path& resourceDir) {
    return std::make_unique<platform::ChildProcessRuntime>(resourceDir);
}

} // namespace sorvane::app::Backends
