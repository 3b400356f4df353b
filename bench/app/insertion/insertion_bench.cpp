// Time from the start of an insertion to the moment the text is visible in the field, as a second
// accessibility client (sorvane-atspi-probe, polling the field every 0.2 ms) sees it: the accessibility
// path (a GTK entry) and the paste path (the same entry marked as a browser's). The probe and this
// process share CLOCK_MONOTONIC, so the probe's sighting is compared with our start directly. The
// paste path's iterations also wait out the clipboard restore (1 s), which is not counted.
//
// Starts itself inside a headless desktop session (tests/session/run-in-session) when started outside
// one.
#include "support/RealInserter.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace sorvane;

namespace {

QString probePath() {
    return QString(SORVANE_TEST_PROGRAMS) + "/sorvane-atspi-probe";
}

std::optional<QByteArray> run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000)) return std::nullopt;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
}

long long monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A zenity entry with the focus, and the inserter with the real backends.
struct Target {
    QProcess zenity;
    testing::RealInserter real;
    platform::Workspace& workspace = *real.workspace;
    app::TextInserter& inserter = real.inserter;

    // appId: marks the window as that program's (empty: zenity as it is).
    bool start(const QString& appId) {
        zenity.start("zenity", {"--entry"});
        if (!QTest::qWaitFor(
                [&] {
                    const auto front = workspace.frontmost();
                    return front && front->pid == zenity.processId() &&
                           run(probePath(), {"text", pid()}).has_value();
                },
                30000))
            return false;
        if (appId.isEmpty()) return true;
        const auto root = run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
        if (!root) return false;
        const QString window = QString::fromLatin1(*root).trimmed().section(' ', -1);
        return run("xprop",
                   {"-id", window, "-f", "_GTK_APPLICATION_ID", "8u", "-set", "_GTK_APPLICATION_ID", appId})
            .has_value();
    }
    ~Target() {
        zenity.kill();
        zenity.waitForFinished();
    }
    QString pid() const { return QString::number(zenity.processId()); }
};

// One insertion of a fresh word; the time until the probe saw it, in seconds (none on failure), and
// the time until insert() returned.
struct Timing {
    double visible;
    double returned;
};
std::optional<Timing> insertOnce(Target& target, int n) {
    if (!run(probePath(), {"clear", target.pid()})) return std::nullopt;
    const QString word = QString("word%1").arg(n);
    QProcess probe;
    probe.start(probePath(), {"wait", target.pid(), word});
    if (!QTest::qWaitFor([&] { return probe.canReadLine(); }, 10000) || probe.readLine().trimmed() != "ready")
        return std::nullopt;
    const long long start = monotonicNs();
    bool done = false;
    long long returned = 0;
    auto task = [&]() -> QCoro::Task<> {
        auto insertion = target.inserter.insert(word, text::KeepCasing());
        co_await std::move(insertion);
        returned = monotonicNs();
        done = true;
    };
    task();
    if (!QTest::qWaitFor([&] { return done && probe.state() == QProcess::NotRunning; }, 20000))
        return std::nullopt;
    bool ok = false;
    const long long seen = probe.readAllStandardOutput().trimmed().toLongLong(&ok);
    if (!ok || probe.exitCode() != 0) return std::nullopt;
    return Timing{double(seen - start) / 1e9, double(returned - start) / 1e9};
}

void measure(benchmark::State& state, const QString& appId) {
    Target target;
    if (!target.start(appId)) {
        state.SkipWithError("zenity did not come up with the focus");
        return;
    }
    int n = 0;
    double returned = 0;
    for (auto _ : state) {
        const auto timing = insertOnce(target, ++n);
        if (!timing) {
            state.SkipWithError("the text was not seen in the field");
            return;
        }
        state.SetIterationTime(timing->visible);
        returned += timing->returned;
    }
    state.counters["insert_returned_ms"] = benchmark::Counter(returned * 1000 / n);
}

void BM_AccessibilityPathToVisible(benchmark::State& state) {
    measure(state, "");
}
BENCHMARK(BM_AccessibilityPathToVisible)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PastePathToVisible(benchmark::State& state) {
    measure(state, "org.mozilla.firefox");
}
BENCHMARK(BM_PastePathToVisible)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("SORVANE_SESSION_TMP")) {
        std::vector<char*> args{const_cast<char*>(SORVANE_RUN_IN_SESSION), argv[0]};
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execv(SORVANE_RUN_IN_SESSION, args.data());
        std::perror("run-in-session");
        return 1;
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
