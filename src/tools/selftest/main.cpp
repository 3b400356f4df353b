// sorvane-selftest: SORVANE_SELFTEST=file-or-folder sorvane-selftest
// Feeds the audio straight to a fresh speech worker (home: the application's data home) and prints
// each transcript; exits 0 when every file was transcribed, 1 otherwise. Needs neither a display nor an
// audio server. This is the self-test mode only; the application itself starts elsewhere.

#include "app/Backends.h"
#include "app/shell/SelfTest.h"
#include "core/settings/AppPaths.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    const auto path = sorvane::app::SelfTest::pcmPath();
    if (!path) {
        std::fprintf(stderr, "usage: SORVANE_SELFTEST=<audio file or folder> %s\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    sorvane::app::SelfTest selfTest(sorvane::app::Backends::workerHosts(),
                                    sorvane::core::AppPaths::home(),
                                    sorvane::app::SelfTest::standardOutput());
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(selfTest.run(*path), &app, [](int status) { QCoreApplication::exit(status); });
    });
    return app.exec();
}
