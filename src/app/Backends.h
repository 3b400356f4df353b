#pragma once
// The one place that chooses the concrete platform backends (PulseAudio, child processes, X11). Services
// take the platform interfaces in their constructors; tests hand them fakes instead.

#include "core/media/OutputDevice.h"
#include "platform/AudioSystem.h"
#include "platform/IdleTime.h"
#include "platform/Relauncher.h"
#include "platform/WorkletRuntime.h"

#include <filesystem>
#include <memory>

namespace sorvane::app::Backends {

// The audio server's input devices and capture engines.
std::shared_ptr<platform::AudioSystem> audioSystem();
// The default output's mute and other programs' playback.
std::unique_ptr<core::OutputDevice> outputDevice();
// Speech workers as child processes started from the resource folder.
std::unique_ptr<platform::WorkletRuntime> workletRuntime(const std::filesystem::path& resourceDir);
// The user's idle time from the X server.
std::shared_ptr<platform::IdleTime> idleTime();
// Starting the application again after this process has exited.
std::shared_ptr<platform::Relauncher> relauncher();

} // namespace sorvane::app::Backends
