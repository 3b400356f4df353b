// update-harness: a stand-in for the application in update tests. Installed as "sorvane" in a scratch
// installation, it runs the real update controller with the real updater (feed over HTTP, download,
// signature, installation, relaunch) and writes what happens to a log. Its version, edition and
// processor come from the "release.json" beside it, so one build serves as every version.
//
//   update-harness --version     prints the version beside it and exits
//   update-harness               runs the controller until it is up to date (exit 0), something failed
//                                (exit 3) or it relaunched into the installed update
//
// Environment: SORVANE_UPDATE_FEED, SORVANE_UPDATE_INTERVAL, SORVANE_QUIET_IDLE_SECONDS as the application
// reads them; HARNESS_LOG (file to append to), HARNESS_PUBLIC_KEY (the release key), HARNESS_USER (the
// user the installation counts as belonging to; default the effective user), HARNESS_KILL_AT ("unpacked",
// "placed" or "switched": the harness kills itself there). The user is idle all along.

#include "app/update/FeedUpdater.h"
#include "app/update/UpdateController.h"
#include "core/update/ReleasePackage.h"
#include "platform/process/ProcessRelauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace sorvane;

namespace {

QString logPath;

void log(const QString& line) {
    QFile file(logPath);
    if (file.open(QIODevice::Append)) file.write((line + "\n").toUtf8());
}

class AlwaysIdle : public platform::IdleTime {
public:
    std::optional<double> secondsSinceLastInput() override { return 3600; }
};

const char* stepName(core::InstallStep step) {
    switch (step) {
    case core::InstallStep::unpacked:
        return "unpacked";
    case core::InstallStep::placed:
        return "placed";
    case core::InstallStep::switched:
        return "switched";
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    const auto manifest = core::ReleaseManifest::load(folder);
    if (!manifest) {
        std::fprintf(stderr, "update-harness: no release.json in %s\n", folder.c_str());
        return 2;
    }
    const QString version = QString::fromStdString(manifest->version);
    if (app.arguments().contains("--version")) {
        std::printf("%s\n", manifest->version.c_str());
        return 0;
    }
    const auto env = QProcessEnvironment::systemEnvironment();
    logPath = env.value("HARNESS_LOG");
    log(QStringLiteral("started %1 pid %2").arg(version).arg(::getpid()));

    app::FeedUpdater::Setup setup;
    setup.currentVersion = version;
    setup.edition = manifest->edition == "offline" ? core::Edition::offline : core::Edition::standard;
    setup.architecture = QString::fromStdString(manifest->architecture);
    setup.publicKey = env.value("HARNESS_PUBLIC_KEY");
    if (env.contains("HARNESS_USER")) setup.user = env.value("HARNESS_USER").toUInt();
    setup.arguments = app.arguments().mid(1);
    setup.relauncher = std::make_shared<platform::ProcessRelauncher>();
    setup.quit = [] { QCoreApplication::quit(); };
    const QString killAt = env.value("HARNESS_KILL_AT");
    setup.onStep = [&](core::InstallStep step) {
        log(QStringLiteral("step %1").arg(stepName(step)));
        if (killAt == stepName(step)) ::raise(SIGKILL);
    };

    app::UpdateController::Inputs inputs;
    inputs.edition = setup.edition;
    inputs.currentVersion = version;
    inputs.automaticUpdates = true;
    inputs.idleTime = std::make_shared<AlwaysIdle>();
    inputs.environment = env;
    inputs.makeUpdater = [&setup](app::UpdaterDriver& driver) {
        return std::make_unique<app::FeedUpdater>(driver, setup);
    };
    app::UpdateController controller(std::move(inputs));
    QObject::connect(&controller, &app::UpdateController::changed, [&] {
        static QString last;
        const QString now = controller.stateText() + " " + controller.lastCheckText();
        if (now == last) return;
        last = now;
        log(QStringLiteral("state %1 lastCheck %2").arg(controller.stateText(), controller.lastCheckText()));
        if (!controller.lastError().isEmpty()) {
            log("error " + controller.lastError());
            QCoreApplication::exit(3);
        } else if (controller.state() == core::UpdateState::upToDate()) {
            QCoreApplication::exit(0);
        }
    });
    controller.start();
    if (!controller.unavailableReason().isEmpty()) {
        log("unavailable " + controller.unavailableReason());
        return 4;
    }
    const int status = app.exec();
    log(QStringLiteral("exiting %1 status %2").arg(version).arg(status));
    return status;
}
