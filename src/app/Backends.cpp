#include "app/Backends.h"

#include "platform/ini/IniUserDefaults.h"
#include "platform/process/ChildProcessRuntime.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/SystemOutput.h"
#include "platform/xdg/AutostartEntry.h"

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

std::unique_ptr<platform::UserDefaults> userDefaults(const std::filesystem::path& configHome) {
    return std::make_unique<platform::IniUserDefaults>(configHome);
}

std::unique_ptr<platform::LoginItem> loginItem(const std::filesystem::path& configHome,
                                               const std::string& executable) {
    return std::make_unique<platform::AutostartEntry>(configHome, executable);
}

} // namespace sorvane::app::Backends
