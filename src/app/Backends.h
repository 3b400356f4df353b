#pragma once
// The one place that chooses the concrete platform backends (PulseAudio, child processes, AT-SPI, X11,
// evdev, the desktop portal, the Qt clipboard, INI files, the XDG autostart entry). Services take the
// platform interfaces in their constructors; tests hand them fakes instead.

#include "app/shell/Application.h"
#include "core/media/OutputDevice.h"
#include "platform/Accessibility.h"
#include "platform/AudioSystem.h"
#include "platform/Clipboard.h"
#include "platform/ColorScheme.h"
#include "platform/IdleTime.h"
#include "platform/KeySynthesizer.h"
#include "platform/KeyboardHook.h"
#include "platform/LoginItem.h"
#include "platform/OwnKeystrokes.h"
#include "platform/Relauncher.h"
#include "platform/ShortcutGrabber.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemAccess.h"
#include "platform/UserDefaults.h"
#include "platform/WindowHints.h"
#include "platform/WorkletRuntime.h"
#include "platform/Workspace.h"

#include <filesystem>

namespace sorvane::platform {
class TerminationSignals;
}
#include <memory>
#include <string>

namespace sorvane::app::Backends {

// The audio server's input devices and capture engines.
std::shared_ptr<platform::AudioSystem> audioSystem();
// The default output's mute and other programs' playback.
std::unique_ptr<core::OutputDevice> outputDevice();
// What the desktop allows: the microphone, accessibility, input monitoring (main thread).
std::unique_ptr<platform::SystemAccess> systemAccess();
// The start and stop sounds of a dictation, from the resource folder's "sounds".
std::unique_ptr<platform::SoundPlayer> soundPlayer(const std::filesystem::path& resourceDir);
// Speech workers as child processes started from the resource folder.
std::unique_ptr<platform::WorkletRuntime> workletRuntime(const std::filesystem::path& resourceDir);
// Hosts for the worker of the application's resource folder, all on one child-process runtime.
ASRService::HostFactory workerHosts();
// The active window's program: X11's active window; in a Wayland session that, else the program with
// the active window on the accessibility bus (native Wayland windows), else the activated window of the
// compositor's foreign-toplevel list (wlroots compositors; programs not on the bus, such as terminals).
std::unique_ptr<platform::Workspace> workspace();
// Other programs' focused fields (AT-SPI).
std::unique_ptr<platform::Accessibility> accessibility();
// The desktop clipboard (needs a QGuiApplication).
std::unique_ptr<platform::Clipboard> clipboard();
// The synthetic keys: XTest (announced to own so the key monitor ignores them); in a Wayland session
// XTest for XWayland windows and, for native windows, the desktop portal's RemoteDesktop where offered
// (its restore token kept in the desktop's keyring), else the virtual keyboard.
std::unique_ptr<platform::KeySynthesizer> keySynthesizer(platform::OwnKeystrokes& own);

// Whether the desktop session runs on Wayland (XWayland may still offer an X display).
bool waylandSession();
// In a Wayland session with XWayland, makes Qt run this process as an X client (unless QT_QPA_PLATFORM
// says otherwise): the pill and the windows keep the placement and the X11 backends work. Call before
// the application object is made.
void preferXWayland();
// The dictation key's view of the keyboard: in a Wayland session the evdev devices when one is readable,
// otherwise XInput2 (which, under Wayland, sees keys only while an XWayland window has the focus).
// `own` is shared with whatever synthesises Sorvane's own keystrokes and must outlive the hook.
std::unique_ptr<platform::KeyboardHook> keyboardHook(platform::OwnKeystrokes& own);
// The system-wide hot keys: in a Wayland session the desktop portal when it offers GlobalShortcuts,
// otherwise key grabs on the X11 root window.
std::unique_ptr<platform::ShortcutGrabber> shortcutGrabber();
// The desktop's light or dark preference (the settings portal, else the palette).
std::unique_ptr<platform::ColorSchemeSource> colorScheme();
// Whether the interface can draw with a graphics processor: the machine has one this user may open and
// the display reaches it (an X server with direct rendering). Needs a QGuiApplication.
bool gpuRendering();
// The panel hints of the pill's window (X11).
std::unique_ptr<platform::WindowHints> windowHints();
// The user's idle time from the X server.
std::shared_ptr<platform::IdleTime> idleTime();
// Starting the application again after this process has exited.
std::shared_ptr<platform::Relauncher> relauncher();

// Termination requests (SIGTERM, SIGINT, SIGHUP) as a Qt signal; made once, by the program's entry.
std::unique_ptr<platform::TerminationSignals> terminationSignals();
// The preference stores: INI files below the configuration home ($XDG_CONFIG_HOME).
std::unique_ptr<platform::UserDefaults> userDefaults(const std::filesystem::path& configHome);
// Launch at login: the XDG autostart entry that starts the executable.
std::unique_ptr<platform::LoginItem> loginItem(const std::filesystem::path& configHome,
                                               const std::string& executable);

// Every backend the application runs on, with its preferences below configHome and launch at login
// starting `program`, the worker of the resource folder and updates from the release feed; the caller adds
// what differs between runs (data folder, environment).
Application::Platform application(const std::filesystem::path& configHome, const std::string& program);

} // namespace sorvane::app::Backends
