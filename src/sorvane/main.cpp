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
#include "ui/Interface.h"

#include <QApplication>
#include <QDBusConnection>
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

    app::Application sorvane(backends());
    ui::Interface ui(sorvane, app::Backends::colorScheme(), app::Backends::windowHints());
    app::Actions& actions = sorvane.actions();
    QObject::connect(&remote, &app::RemoteControl::toggleRequested, &actions, &app::Actions::toggleDictation);
    QObject::connect(&remote, &app::RemoteControl::pasteLastRequested, &actions, &app::Actions::pasteLast);
    QObject::connect(&remote, &app::RemoteControl::correctLastRequested, &actions,
                     &app::Actions::correctLast);
    QObject::connect(&remote, &app::RemoteControl::showMainRequested, &actions, &app::Actions::reopen);

    sorvane.launch();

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
