#pragma once
// The one place that chooses the concrete platform backends (PulseAudio, child processes, X11, evdev,
// the desktop portal). Services take the platform interfaces in their constructors; tests hand them
// fakes instead.

#include "core/media/OutputDevice.h"
#include "platform/AudioSystem.h"
#include "platform/HotKeyGrabber.h"
#include "platform/KeyboardHook.h"
#include "platform/OwnKeystrokes.h"
#include "platform/SoundPlayer.h"
#include "platform/WorkletRuntime.h"

#include <filesystem>
#include <memory>

namespace sorvane::app::Backends {

// The audio server's input devices and capture engines.
std::shared_ptr<platform::AudioSystem> audioSystem();
// The default output's mute and other programs' playback.
std::unique_ptr<core::OutputDevice> outputDevice();
// The start and stop sounds of a dictation, from the resource folder's "sounds".
std::unique_ptr<platform::SoundPlayer> soundPlayer(const std::filesystem::path& resourceDir);
// Speech workers as child processes started from the resource folder.
std::unique_ptr<platform::WorkletRuntime> workletRuntime(const std::filesystem::path& resourceDir);

// Whether the desktop session runs on Wayland (XWayland may still offer an X display).
bool waylandSession();
// The dictation key's view of the keyboard: in a Wayland session the evdev devices when one is readable,
// otherwise XInput2 (which, under Wayland, sees keys only while an XWayland window has the focus).
// `own` is shared with whatever synthesises Sorvane's own keystrokes and must outlive the hook.
std::unique_ptr<platform::KeyboardHook> keyboardHook(platform::OwnKeystrokes& own);
// The system-wide hot keys: in a Wayland session the desktop portal when it offers GlobalShortcuts,
// otherwise key grabs on the X11 root window.
std::unique_ptr<platform::HotKeyGrabber> hotKeyGrabber();

} // namespace sorvane::app::Backends
