// sorvane: the application. Builds the concrete backends, hands them to the application and its
// interface, and launches; or runs one of the scripted modes instead (SORVANE_SELFTEST,
// SORVANE_PERMISSIONS), or hands a command line to the running instance (`--toggle`, `--paste-last`,
// `--correct-last`; a plain second launch shows the running instance's main window), or answers
// `--help` and `--version`.

#include "app/AppFacts.h"
#include "app/Backends.h"
#include "app/shell/Application.h"
#include "app/shell/Autopilot.h"
#include "app/shell/CommandLine.h"
#include "app/shell/Permissions.h"
#include "app/shell/RemoteControl.h"
#include "app/shell/SelfTest.h"
#include "core/settings/AppPaths.h"
#include "platform/Log.h"
#include "platform/process/TerminationSignals.h"
#include "ui/Interface.h"
#include "ui/UiEngine.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

using namespace sorvane;

namespace {

// What launch at login starts: in an installation, the link in <prefix>/bin (it follows updates, which
// replace the version folder this process runs from); otherwise this program.
std::string programToLaunch() {
    const std::filesystem::path self = QCoreApplication::applicationFilePath().toStdString();
    const auto versionFolder = self.parent_path();
    const auto root = versionFolder.parent_path(); // <prefix>/lib/sorvane
    if (root.filename() == "sorvane" && root.parent_path().filename() == "lib") {
        const auto link = root.parent_path().parent_path() / "bin" / self.filename();
        if (std::filesystem::exists(link)) return link.string();
    }
    return self.string();
}

app::Application::Platform backends() {
    const auto environment = core::AppPaths::processEnvironment;
    app::Application::Platform p =
        app::Backends::application(core::AppPaths::configHome(environment), programToLaunch());
    p.environment = environment;
    return p;
}

void exitWith(int status) {
    std::fflush(stdout);
    QCoreApplication::exit(status);
}

// The self-test and the permission check, which run instead of the application. They are for scripts and
// build machines: a core application, no display needed. Nothing when neither is asked for.
std::optional<int> runScriptedMode(int argc, char** argv) {
    const auto path = app::SelfTest::pcmPath();
    const auto mode = app::PermissionsCheck::mode();
    if (!path && !mode) return std::nullopt;
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
    QCoreApplication::setApplicationVersion(QString::fromStdString(app::appVersion()));
    if (path) {
        app::SelfTest selfTest(app::Backends::workerHosts(), core::AppPaths::home(),
                               app::SelfTest::standardOutput());
        QTimer::singleShot(0, &application,
                           [&] { QCoro::connect(selfTest.run(*path), &application, exitWith); });
        return application.exec();
    }
    auto access = app::Backends::systemAccess();
    app::Permissions permissions(*access);
    QTimer::singleShot(0, &application, [&] {
        QCoro::connect(app::PermissionsCheck::run(*mode, permissions, std::cout), &application, exitWith);
    });
    return application.exec();
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    // --help and --version answer before Qt needs a display.
    if (const auto status = app::CommandLine::answer({argv + 1, argv + argc}, std::cout, std::cerr))
        return *status;
    if (const auto status = runScriptedMode(argc, argv)) return *status;

    app::Backends::preferXWayland();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QApplication::setDesktopFileName(QStringLiteral("sorvane"));
    QApplication::setApplicationVersion(QString::fromStdString(app::appVersion()));
    // Closing the last window leaves Sorvane running in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance: a second launch (or a command line) speaks to the running one over the session bus.
    app::RemoteControl remote(QDBusConnection::sessionBus());
    std::optional<int> handedOver;
    bool decided = false;
    QCoro::connect(
        app::RemoteCommands::beforeLaunch(application.arguments(), QDBusConnection::sessionBus(), remote),
        &application, [&](std::optional<int> status) {
            handedOver = status;
            decided = true;
            QCoreApplication::exit(0);
        });
    if (!decided) application.exec();
    if (handedOver) return *handedOver;

    // Where OpenGL would run on the processor (no graphics processor, or none its driver can use), Qt
    // Quick's own software renderer draws the same views with a fraction of the memory.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") &&
        (!app::Backends::gpuRendering() || ui::openGLRunsOnTheProcessor()))
        ui::useSoftwareRendering();

    const auto at = [&sinceStart] { return static_cast<double>(sinceStart.nsecsElapsed()) / 1e6; };
    const double qtReady = at();
    app::Application sorvane(backends());
    // The worker loads the model while the interface is built.
    sorvane.startSpeech();
    const double servicesReady = at();
    ui::Interface ui(sorvane, app::Backends::colorScheme(), app::Backends::windowHints());
    const double interfaceReady = at();
    app::Actions& actions = sorvane.actions();
    // A logout or a service manager's SIGTERM quits as the menu's Quit does, so nothing in flight is lost.
    const auto termination = app::Backends::terminationSignals();
    QObject::connect(
        termination.get(), &platform::TerminationSignals::requested, &actions, [&actions](int signalNumber) {
            platform::systemLog(QStringLiteral("Sorvane: quitting on signal %1").arg(signalNumber));
            actions.quit();
        });
    QObject::connect(&remote, &app::RemoteControl::toggleRequested, &actions, &app::Actions::toggleDictation);
    QObject::connect(&remote, &app::RemoteControl::pasteLastRequested, &actions, &app::Actions::pasteLast);
    QObject::connect(&remote, &app::RemoteControl::correctLastRequested, &actions,
                     &app::Actions::correctLast);
    QObject::connect(&remote, &app::RemoteControl::showMainRequested, &actions, &app::Actions::reopen);

    sorvane.launch();
    qCDebug(lcSorvaneTiming,
            "launch timing: qt %.1f ms, services %.1f ms, interface %.1f ms, launched %.1f ms", qtReady,
            servicesReady, interfaceReady, at());
    QObject::connect(&sorvane.asr(), &app::ASRService::isReadyChanged, &sorvane, [&sorvane, at] {
        static bool logged = false;
        if (logged || !sorvane.asr().isReady()) return;
        logged = true;
        qCDebug(lcSorvaneTiming, "launch timing: model ready %.1f ms", at());
    });

    std::unique_ptr<app::Autopilot> autopilot;
    if (app::Autopilot::enabled()) {
        app::Autopilot::Output output;
        output.log = [](const QString& line) {
            const QByteArray text = ("[autopilot] " + line + "\n").toUtf8();
            std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
        };
        output.print = [](const QString& line) { std::printf("%s\n", line.toUtf8().constData()); };
        output.exit = exitWith;
        autopilot = std::make_unique<app::Autopilot>(sorvane, std::move(output));
        autopilot->run();
    }
    return application.exec();
}
