/*
 * Builds the concrete backends and hands them out behind the platform interfaces. The choice
 * between X11 and Wayland variants rests on waylandSession(), which the functions for windows,
 * keys, keyboard hook and hot keys ask again each time they run. application() gathers the results
 * into one Platform: some parts are built at once, others are stored as factories that run when
 * the caller needs them. Call preferXWayland() first, then make the QGuiApplication, then call
 * application(), because the clipboard it builds needs that object. The portal's restore token is
 * read and written by coroutines that share one keyring client.
 */
#include "app/Backends.h"

#include "app/AppFacts.h"
#include "app/update/FeedUpdater.h"
#include "nlp/SorvaneNaturalLanguage.h"
#include "platform/Log.h"
#include "platform/RoutedKeys.h"
#include "platform/atspi/AtspiAccessibility.h"
#include "platform/atspi/AtspiWorkspace.h"
#include "platform/desktop/DesktopAccess.h"
#include "platform/desktop/GraphicsDevices.h"
#include "platform/evdev/EvdevKeyboardHook.h"
#include "platform/ini/IniUserDefaults.h"
#include "platform/portal/DesktopColorScheme.h"
#include "platform/portal/PortalKeys.h"
#include "platform/portal/PortalShortcutGrabber.h"
#include "platform/process/ChildProcessRuntime.h"
#include "platform/process/ProcessRelauncher.h"
#include "platform/process/TerminationSignals.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/PulseSoundPlayer.h"
#include "platform/pulse/SystemOutput.h"
#include "platform/qt/QtClipboard.h"
#include "platform/secrets/SecretService.h"
#include "platform/wayland/ForeignToplevels.h"
#include "platform/wayland/VirtualKeyboard.h"
#include "platform/x11/DirectRendering.h"
#include "platform/x11/X11IdleTime.h"
#include "platform/x11/X11KeyboardHook.h"
#include "platform/x11/X11ShortcutGrabber.h"
#include "platform/x11/X11WindowHints.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XInputFocus.h"
#include "platform/x11/XTestKeys.h"
#include "platform/xdg/AutostartEntry.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QtGlobal>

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

// The runtime is made once, here, and the returned factory holds a share of it, so it lives at
// least as long as any copy of the factory. Each call of the factory makes a new host on that same
// runtime.
ASRService::HostFactory workerHosts() {
    std::shared_ptr<platform::WorkletRuntime> runtime = workletRuntime(appResourceDir());
    return [runtime] { return std::make_shared<WorkerHost>(runtime); };
}

std::unique_ptr<platform::Workspace> workspace() {
    // XWayland's _NET_ACTIVE_WINDOW names X windows only; native Wayland windows are found on the
    // accessibility bus, else (programs not on it) in the compositor's list of windows where it offers one.
    if (waylandSession())
        return std::make_unique<platform::AtspiWorkspace>(std::make_unique<platform::X11Workspace>(),
                                                          std::make_unique<platform::ForeignToplevels>());
    return std::make_unique<platform::X11Workspace>();
}

std::unique_ptr<platform::Accessibility> accessibility() {
    return std::make_unique<platform::AtspiAccessibility>();
}

std::unique_ptr<platform::Clipboard> clipboard() {
    return std::make_unique<platform::QtClipboard>();
}

namespace {

// The desktop portal's restore token in the stored state; without a store (tests) it lives for the run.
// The restore token lets whoever holds it send keys without being asked, so it lives in the desktop's
// keyring, never in the settings file. Without an unlocked keyring nothing is kept: the desktop asks again
// at the next start.
const platform::SecretService::Attributes restoreTokenAttributes{
    {QStringLiteral("xdg:schema"), QStringLiteral("app.sorvane.Sorvane.RemoteDesktop")},
    {QStringLiteral("purpose"), QStringLiteral("restore-token")}};

// The pointer is taken by value so that the coroutine's frame keeps the keyring client alive while
// the lookup is pending. A token that is not found comes back as an empty string, not as an error.
QCoro::Task<QString> loadToken(std::shared_ptr<platform::SecretService> secrets) {
    auto looking = secrets->lookup(restoreTokenAttributes);
    co_return (co_await looking).value_or(QString());
}

// An empty token deletes the stored one; any other is stored under the attributes loadToken
// searches by, so the next start finds it. Both arguments are copies because the caller drops the
// task: the coroutine runs on after the calling lambda has returned, and a reference to the token
// could dangle by then.
QCoro::Task<> keepToken(std::shared_ptr<platform::SecretService> secrets, QString token) {
    if (token.isEmpty()) {
        auto removing = secrets->remove(restoreTokenAttributes);
        co_await removing;
        co_return;
    }
    auto storing =
        secrets->store(QStringLiteral("Sorvane: remote desktop permission"), restoreTokenAttributes, token);
    // A failed store is only logged, since no caller waits for the result. The line leaves the
    // token out.
    if (!co_await storing)
        platform::systemLog(QStringLiteral("Sorvane: no unlocked keyring; the desktop will ask again for "
                                           "keystrokes at the next start"));
}

// Both closures share one client, which stays alive until the last closure and any coroutine still
// running have let go of it.
platform::PortalKeys::TokenStore tokenStore(const QDBusConnection& bus) {
    auto secrets = std::make_shared<platform::SecretService>(bus);
    return {[secrets] { return loadToken(secrets); },
            [secrets](const QString& token) { keepToken(secrets, token); }};
}

} // namespace

// An X11 session gets plain XTest. A Wayland session gets a router over XTest and the native
// senders, listed with the portal ahead of the virtual keyboard. The list may be empty, when
// neither is offered, and the router is still built.
std::unique_ptr<platform::KeySynthesizer> keySynthesizer(platform::OwnKeystrokes& own) {
    auto xtest = std::make_unique<platform::XTestKeys>(own);
    if (!waylandSession()) return xtest;
    // Native Wayland windows: the desktop portal where it offers RemoteDesktop (GNOME, KDE), else the
    // virtual keyboard where the compositor offers it (wlroots desktops).
    std::vector<std::unique_ptr<platform::KeySynthesizer>> native;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && platform::Portal::offers(bus, platform::Portal::remoteDesktop))
        native.push_back(std::make_unique<platform::PortalKeys>(bus, tokenStore(bus)));
    // Whether the compositor lets this program send keys is asked of a constructed keyboard, so
    // one is made first and destroyed at the end of the if statement when it cannot send.
    if (auto keyboard = std::make_unique<platform::VirtualKeyboard>(); keyboard->canSend())
        native.push_back(std::move(keyboard));
    // The routing function shares ownership of the focus query, so one object serves every call
    // and lives as long as the function does.
    auto focus = std::make_shared<platform::XInputFocus>();
    return std::make_unique<platform::RoutedKeys>(std::move(xtest), std::move(native),
                                                  [focus] { return focus->onXWindow(); });
}

// Either sign is enough, and a variable set to an empty string counts as unset. With
// WAYLAND_DISPLAY empty and XDG_SESSION_TYPE "x11" the result is false; with "wayland" it is true.
// The answer stays true after preferXWayland(), which changes Qt's platform and not these
// variables.
bool waylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

// DISPLAY must be set because Qt's xcb platform cannot start without an X server to connect to.
void preferXWayland() {
    if (waylandSession() && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// Only the X11 hook is given `own`: XTest events are made inside the X server and do not pass
// through the kernel devices that evdev reads.
std::unique_ptr<platform::KeyboardHook> keyboardHook(platform::OwnKeystrokes& own) {
    if (waylandSession() && platform::EvdevKeyboardHook::anyReadable())
        return std::make_unique<platform::EvdevKeyboardHook>();
    return std::make_unique<platform::X11KeyboardHook>(own);
}

std::unique_ptr<platform::ShortcutGrabber> shortcutGrabber() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The connection is tested before the portal is queried over it. If any of the three tests
    // fails, the X11 grabs are used, even in a Wayland session.
    if (waylandSession() && bus.isConnected() && platform::Portal::offersGlobalShortcuts(bus))
        return std::make_unique<platform::PortalShortcutGrabber>(bus);
    return std::make_unique<platform::X11ShortcutGrabber>();
}

std::unique_ptr<platform::ColorSchemeSource> colorScheme() {
    return std::make_unique<platform::DesktopColorScheme>();
}

// The X server is asked only when Qt runs on xcb. With a usage such as Qt's "wayland" platform, a
// usable graphics processor alone gives true.
bool gpuRendering() {
    if (!platform::GraphicsDevices::hasGpu()) return false;
    // On X11 (XWayland in a Wayland session) the server must pass the graphics processor on.
    return QGuiApplication::platformName() != QLatin1String("xcb") || platform::x11::offersDirectRendering();
}

std::unique_ptr<platform::WindowHints> windowHints() {
    return std::make_unique<platform::X11WindowHints>(waylandSession());
}

std::shared_ptr<platform::IdleTime> idleTime() {
    return std::make_shared<platform::X11IdleTime>();
}

std::shared_ptr<platform::Relauncher> relauncher() {
    return std::make_shared<platform::ProcessRelauncher>();
}

std::unique_ptr<platform::TerminationSignals> terminationSignals() {
    return std::make_unique<platform::TerminationSignals>();
}

std::unique_ptr<platform::UserDefaults> userDefaults(const std::filesystem::path& configHome) {
    return std::make_unique<platform::IniUserDefaults>(configHome);
}

std::unique_ptr<platform::LoginItem> loginItem(const std::filesystem::path& configHome,
                                               const std::string& executable) {
    return std::make_unique<platform::AutostartEntry>(configHome, executable);
}

// Factories that capture nothing can be called at any later time. The keys and the hook are
// factories because they need the keystroke record, which is passed in when they are made; both
// must get the same one, or the hook could not recognise what XTest sends.
Application::Platform application(const std::filesystem::path& configHome, const std::string& program) {
    Application::Platform p;
    p.configHome = configHome;
    p.userDefaults = userDefaults(configHome);
    p.loginItem = loginItem(configHome, program);
    p.audio = audioSystem();
    p.access = systemAccess();
    p.sounds = soundPlayer(appResourceDir());
    p.workspace = workspace();
    p.accessibility = accessibility();
    p.clipboard = clipboard();
    p.ownKeystrokes = std::make_unique<platform::OwnKeystrokes>();
    p.makeKeys = [](platform::OwnKeystrokes& own) { return keySynthesizer(own); };
    p.makeKeyboardHook = [](platform::OwnKeystrokes& own) { return keyboardHook(own); };
    p.shortcutGrabber = shortcutGrabber();
    p.idleTime = idleTime();
    p.makeOutput = [] { return outputDevice(); };
    p.language = nlp::makeNaturalLanguage();
    // The word list is handed out by reference, not copied, so it must outlive its users.
    p.lowercaseWords = [] { return std::cref(nlp::systemLowercaseWords()); };
    p.makeWorkerHost = workerHosts();
    p.makeUpdater = FeedUpdater::factory(relauncher());
    return p;
}

} // namespace sorvane::app::Backends
