#include "CpuUse.h"

#include "Scenes.h"
#include "app/Backends.h"
#include "ui/UiEngine.h"
#include "ui/pill/PillController.h"
#include "ui/theme/Theme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlEngine>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace sorvane::gallery {

namespace {

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double ownCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The X server of this session: the Xvfb process in our session (the headless session runs everything in
// one), else nothing.
std::optional<int> sessionXServer() {
    const pid_t session = getsid(0);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        if (!numeric) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const auto close = line.lastIndexOf(')');
        if (close < 0 || line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1) != "Xvfb") continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 3 && fields[3].toInt() == session) return pid;
    }
    return std::nullopt;
}

double processCpuSeconds(int pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Runs the event loop for `secondsPerState` and prints the CPU used meanwhile, in percent of one core.
void measure(const char* what, int secondsPerState, std::optional<int> xServer) {
    const double own = ownCpuSeconds(), server = xServer ? processCpuSeconds(*xServer) : 0;
    QElapsedTimer wall;
    wall.start();
    settle(secondsPerState * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    std::printf("%-34s pill %5.2f %% of one core", what, 100 * (ownCpuSeconds() - own) / elapsed);
    if (xServer) std::printf(", X server %5.2f %%", 100 * (processCpuSeconds(*xServer) - server) / elapsed);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int measureCpuUse(int secondsPerState) {
    ui::Theme theme(app::Backends::colorScheme());
    QQmlEngine engine;
    ui::installUi(engine, theme);
    ui::PillModel model;
    const auto hints = app::Backends::windowHints();
    ui::PillController pill(model, engine, *hints);
    const auto xServer = sessionXServer();

    // A speech-like level every 10 ms, the rate at which the audio server hands over fragments, smoothed
    // as the dictation controller does.
    QTimer levels;
    levels.setInterval(10);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&levels, &QTimer::timeout, [&] {
        const double t = double(clock.elapsed()) / 1000;
        const double syllables = std::abs(std::sin(t * 2 * M_PI * 2.7)) * (0.6 + 0.4 * std::sin(t * 1.3));
        model.setLevel(float(model.level() * 0.5 + syllables * 0.5));
    });

    settle(500); // start-up work is not the pill's steady cost
    model.setState(core::DictationState::listening(core::Date::now()));
    levels.start();
    measure("listening, level every 10 ms:", secondsPerState, xServer);
    levels.stop();
    model.setLevel(0);
    model.setState(core::DictationState::transcribing());
    measure("transcribing:", secondsPerState, xServer);
    model.setState(core::DictationState::done(core::InsertionOutcome::inserted("Editor")));
    measure("showing a result:", secondsPerState, xServer);
    model.setState(core::DictationState::idle());
    settle(300);
    measure("idle, hidden:", secondsPerState, xServer);
    // What feeding the level costs by itself, with nothing drawn: the part of the listening figure
    // that is the dictation controller's, not the pill's.
    levels.start();
    measure("idle, hidden, level every 10 ms:", secondsPerState, xServer);
    levels.stop();
    return 0;
}

} // namespace sorvane::gallery
