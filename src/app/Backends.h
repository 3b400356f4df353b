#pragma once
// The one place that chooses the concrete platform backends (PulseAudio, child processes, INI files,
// the XDG autostart entry). Services take the platform interfaces in their constructors; tests hand
// them fakes instead.

#include "core/media/OutputDevice.h"
#include "platform/AudioSystem.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "platform/WorkletRuntime.h"

#include <filesystem>
#include <memory>
#include <string>

namespace sorvane::app::Backends {

// The audio server's input devices and capture engines.
std::shared_ptr<platform::AudioSystem> audioSystem();
// The default output's mute and other programs' playback.
std::unique_ptr<core::OutputDevice> outputDevice();
// Speech workers as child processes started from the resource folder.
std::unique_ptr<platform::WorkletRuntime> workletRuntime(const std::filesystem::path& resourceDir);
// The preference stores: INI files below the configuration home ($XDG_CONFIG_HOME).
std::unique_ptr<platform::UserDefaults> userDefaults(const std::filesystem::path& configHome);
// Launch at login: the XDG autostart entry that starts the executable.
std::unique_ptr<platform::LoginItem> loginItem(const std::filesystem::path& configHome,
                                               const std::string& executable);

} // namespace sorvane::app::Backends
