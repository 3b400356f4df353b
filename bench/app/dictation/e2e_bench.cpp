// The numbers users feel: from the press of the dictation key to the first audio captured, and from its
// release to the text being visible in the target field, for dictations of 2, 5 and 10 s, along both delivery
// paths: written through the accessibility bus, and pasted (the same field, its window marked with a
// browser's application id, so the text goes through the clipboard and a synthetic Ctrl+V, and the clipboard
// comes back once the text is seen). Everything is real: the application with its worker, synthesised speech
// played into the virtual microphone, the key held and released through XTest, and a zenity text view read
// back by a second accessibility client (sorvane-atspi-probe, polling every 0.2 ms on the same
// CLOCK_MONOTONIC). The application's own timing lines split the time into the worker (stop to final
// transcript), the finishing pipeline and the delivery (until the outcome is known); the rest is the key
// event and the field showing it. Before these: the launch, from the start of the process to the model
// ready, beside the raw engine's time to ready; and the application's resident memory with the idle pill
// shown, idle and after 30 dictations.
//
// Starts itself inside a headless desktop session (tests/session/run-in-session) when started outside one.
#include "integration/desktop_programs.h"
#include "integration/running_app.h"
#include "platform/process/ChildProcessRuntime.h"
#include "support/InSession.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace sorvane::testing;

namespace {

const char* script =
    "The quick brown fox jumps over the lazy dog. Sorvane is listening through the microphone. "
    "We deploy the new cluster today and review the results tomorrow morning with the whole "
    "team before lunch.";

long long monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Session {
    Display* display = XOpenDisplay(nullptr);
    std::unique_ptr<RunningApp> app;
    std::unique_ptr<Program> zenity;
    QString folder = sessionFolder();
    QString notes = folder + "/e2e-notes.txt";

    bool start() {
        if (!display) return false;
        QFile(notes).open(QIODevice::WriteOnly);
        presetPreferences({{"onboardingDone", "true"}, {"sounds", "false"}});
        app = std::make_unique<RunningApp>(
            "e2e", QStringList{},
            std::map<QString, QString>{{"QT_LOGGING_RULES", "com.quellix.sorvane.timing.debug=true"}});
        if (!app->waitForModel()) return false;
        zenity = std::make_unique<Program>("zenity",
                                           QStringList{"--text-info", "--editable", "--filename=" + notes});
        return zenity->waitForFocus();
    }
    // Marks zenity's window with an application id (none: takes the mark away), which decides the path.
    bool markAs(const QString& appId) {
        if (!appId.isEmpty()) return setActiveWindowAppId(appId);
        const auto root = runWithEvents("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
        if (!root) return false;
        const QString window = QString::fromLatin1(*root).trimmed().section(' ', -1);
        return runWithEvents("xprop", {"-id", window, "-remove", "_GTK_APPLICATION_ID"}).has_value();
    }
    void key(bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_R), down ? True : False, 0);
        XFlush(display);
    }
    // Speech of exactly `seconds`, made once.
    QString speech(int seconds) {
        const QString full = folder + "/e2e-full.wav", cut = folder + QString("/e2e-%1s.wav").arg(seconds);
        if (!QFile::exists(full) &&
            QProcess::execute("flite", {"-voice", "slt", "-t", script, "-o", full}) != 0)
            return {};
        if (!QFile::exists(cut) &&
            QProcess::execute("sox", {full, cut, "trim", "0", QString::number(seconds)}) != 0)
            return {};
        return cut;
    }
};

Session& session() {
    static Session s;
    return s;
}

struct Split {
    double worker = 0, pipeline = 0, delivery = 0;
};

// The last line of the log that matches.
std::optional<QRegularExpressionMatch> lastMatch(const QString& log, const QRegularExpression& line) {
    auto matches = line.globalMatch(log);
    std::optional<QRegularExpressionMatch> last;
    while (matches.hasNext())
        last = matches.next();
    return last;
}

std::optional<Split> lastSplit(const QString& log) {
    static const QRegularExpression line(
        R"(dictation timing: worker ([\d.]+) ms, pipeline ([\d.]+) ms, delivery ([\d.]+) ms)");
    const auto m = lastMatch(log, line);
    if (!m) return std::nullopt;
    return Split{m->captured(1).toDouble(), m->captured(2).toDouble(), m->captured(3).toDouble()};
}

// The resident memory of a process in MB (VmRSS), 0 when it is gone.
double residentMb(qint64 pid) {
    QFile file(QString("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// Waits, polling every 2 ms, until the application's status says the model is ready; the time it took.
std::optional<double> secondsToReady(RunningApp& app, long long since) {
    while (monotonicNs() - since < 60'000'000'000LL) {
        if (app.status()["model"] == "ready") return double(monotonicNs() - since) / 1e9;
        if (app.process().state() == QProcess::NotRunning) return std::nullopt;
        ::usleep(2000);
    }
    return std::nullopt;
}

// The raw engine (pocketsphinx alone, bench/worker/raw-engine) started the way the application starts
// its worker: the ms until it says ready.
std::optional<double> rawEngineReadyMs(const QString& scratch) {
    const std::filesystem::path resources = (scratch + "/raw-engine-resources").toStdString();
    std::filesystem::create_directories(resources);
    std::error_code ec;
    std::filesystem::create_symlink(SORVANE_RAW_ENGINE, resources / "app.bundle", ec);
    sorvane::platform::ChildProcessRuntime runtime(resources);
    auto worklet = runtime.createWorklet(0, std::nullopt);
    const std::string home = (scratch + "/raw-engine-home").toStdString();
    const long long started = monotonicNs();
    worklet->start("app", "bundle", {home, "app", "{\"HOME_DIR\":\"" + home + "\"}"});
    const auto channel = worklet->ipc();
    std::string received;
    while (received.find("\"state\":\"ready\"") == std::string::npos) {
        auto chunk = channel->read();
        if (chunk.kind != sorvane::platform::ChannelRead::Kind::chunk) return std::nullopt;
        received.append(chunk.bytes.begin(), chunk.bytes.end());
    }
    const double ms = double(monotonicNs() - started) / 1e6;
    channel->close();
    worklet->terminate();
    return ms;
}

// From the start of the application's process to its model ready (the status file says so; polled every
// 2 ms), the model already in place as on every launch after the first. Counters: the application's own
// split of that time (since its main began: Qt up, the services made and the worker started, the interface
// built, the model ready) and, beside it, the raw engine's time to ready, started the same way.
void BM_LaunchToModelReady(benchmark::State& state) {
    presetPreferences({{"onboardingDone", "true"}, {"sounds", "false"}});
    const std::map<QString, QString> environment{
        {"QT_LOGGING_RULES", "com.quellix.sorvane.timing.debug=true"}};
    {
        RunningApp first("launch-first", {}, environment); // puts the model in place
        if (!secondsToReady(first, monotonicNs())) {
            state.SkipWithError("the application's model did not become ready");
            return;
        }
        first.command("quit\n");
        first.waitForExit();
    }
    static const QRegularExpression split(
        R"(launch timing: qt ([\d.]+) ms, services ([\d.]+) ms, interface ([\d.]+) ms)");
    static const QRegularExpression ready(R"(launch timing: model ready ([\d.]+) ms)");
    double qt = 0, services = 0, interface = 0, inProcess = 0, raw = 0;
    int launch = 0;
    for (auto _ : state) {
        const long long started = monotonicNs();
        RunningApp app(QString("launch-%1").arg(++launch), {}, environment);
        const auto seconds = secondsToReady(app, started);
        if (!seconds) {
            state.SkipWithError("the application's model did not become ready");
            return;
        }
        state.SetIterationTime(*seconds);
        QTest::qWait(200);
        const QString log = app.log();
        const auto s = lastMatch(log, split);
        const auto r = lastMatch(log, ready);
        if (!s || !r) {
            state.SkipWithError("no launch timing lines from the application");
            return;
        }
        qt += s->captured(1).toDouble();
        services += s->captured(2).toDouble();
        interface += s->captured(3).toDouble();
        inProcess += r->captured(1).toDouble();
        app.command("quit\n");
        app.waitForExit();
        const auto rawMs = rawEngineReadyMs(sessionFolder());
        if (!rawMs) {
            state.SkipWithError("the raw engine did not become ready");
            return;
        }
        raw += *rawMs;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["qt_ms"] = qt / n;
    state.counters["services_ms"] = services / n;
    state.counters["interface_ms"] = interface / n;
    state.counters["ready_in_process_ms"] = inProcess / n;
    state.counters["raw_engine_ready_ms"] = raw / n;
}
BENCHMARK(BM_LaunchToModelReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The application's resident memory with the idle pill shown: idle after launch, then after 30
// dictations of 2 s of speech (the dictation key held through XTest, the speech played into the virtual
// microphone, the text typed nowhere). The figure of each iteration is the memory after the dictations.
void BM_ResidentMemory(benchmark::State& state) {
    Session& s = session();
    const QString speech = s.speech(2);
    if (!s.display || speech.isEmpty()) {
        state.SkipWithError("no display or no speech");
        return;
    }
    presetPreferences({{"onboardingDone", "true"}, {"sounds", "false"}, {"showPillWhileIdle", "true"}});
    double idle = 0, after = 0;
    for (auto _ : state) {
        RunningApp app("memory", {}, {{"SORVANE_NO_INSERT", "1"}});
        if (!app.waitForModel() ||
            !app.waitFor([](const QJsonObject& st) { return st["idlePill"] == true; })) {
            state.SkipWithError("the application did not come up with the idle pill");
            return;
        }
        QTest::qWait(3000); // settled
        idle = residentMb(app.process().processId());
        for (int i = 0; i < 30; ++i) {
            if (!app.waitForDictation("idle", 10000)) {
                state.SkipWithError("the application did not come back to idle");
                return;
            }
            s.key(true);
            if (!app.waitForDictation("listening") || !runWithEvents("play-into-mic", {speech}, 60000)) {
                state.SkipWithError("the dictation did not listen");
                return;
            }
            s.key(false);
            if (!app.waitForDictation("done")) {
                state.SkipWithError("the dictation did not finish");
                return;
            }
        }
        QTest::qWait(3000);
        after = residentMb(app.process().processId());
        app.command("quit\n");
        app.waitForExit();
    }
    presetPreferences({{"showPillWhileIdle", "false"}});
    state.counters["idle_MB"] = idle;
    state.counters["after_30_dictations_MB"] = after;
}
BENCHMARK(BM_ResidentMemory)->Unit(benchmark::kSecond)->Iterations(1);

void BM_KeyReleaseToVisibleText(benchmark::State& state) {
    Session& s = session();
    if (!s.app && !s.start()) {
        state.SkipWithError("the application or zenity did not come up");
        return;
    }
    const QString speech = s.speech(static_cast<int>(state.range(0)));
    const bool pasted = state.range(1) == 1;
    state.SetLabel(pasted ? "paste" : "accessibility");
    if (!s.markAs(pasted ? "chromium" : "")) {
        state.SkipWithError("could not mark the window");
        return;
    }
    const QString pid = QString::number(s.zenity->pid());
    Split total;
    for (auto _ : state) {
        if (!runWithEvents(testProgram("sorvane-atspi-probe"), {"clear", pid}) ||
            !s.app->waitForDictation("idle")) {
            state.SkipWithError("could not clear the field");
            return;
        }
        QProcess probe;
        probe.start(testProgram("sorvane-atspi-probe"), {"wait-text", pid});
        if (!QTest::qWaitFor([&] { return probe.canReadLine(); }, 10000) ||
            probe.readLine().trimmed() != "ready") {
            state.SkipWithError("the probe did not start");
            return;
        }
        s.key(true);
        if (!s.app->waitForDictation("listening") || !runWithEvents("play-into-mic", {speech}, 60000)) {
            state.SkipWithError("the dictation did not listen");
            return;
        }
        const long long released = monotonicNs();
        s.key(false);
        if (!QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 20000) ||
            probe.exitCode() != 0) {
            state.SkipWithError("the text was not seen in the field");
            return;
        }
        const long long seen = probe.readAllStandardOutput().trimmed().toLongLong();
        state.SetIterationTime(double(seen - released) / 1e9);
        if (!s.app->waitForDictation("done")) {
            state.SkipWithError("the dictation did not finish");
            return;
        }
        QTest::qWait(100); // the timing line follows the delivery
        const auto split = lastSplit(s.app->log());
        if (!split) {
            state.SkipWithError("no timing line from the application");
            return;
        }
        total.worker += split->worker;
        total.pipeline += split->pipeline;
        total.delivery += split->delivery;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["worker_ms"] = total.worker / n;
    state.counters["pipeline_ms"] = total.pipeline / n;
    state.counters["delivery_ms"] = total.delivery / n;
}
// Arguments: seconds of speech; 0 through the accessibility bus, 1 pasted.
BENCHMARK(BM_KeyReleaseToVisibleText)
    ->ArgNames({"speech_s", "pasted"})
    ->Args({2, 0})
    ->Args({5, 0})
    ->Args({10, 0})
    ->Args({2, 1})
    ->Args({5, 1})
    ->Args({10, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

std::optional<std::pair<long long, long long>> lastPressAndFirstAudio(const QString& log) {
    static const QRegularExpression line(
        R"(dictation timing: key press at (\d+) ns, first audio at (\d+) ns)");
    const auto m = lastMatch(log, line);
    if (!m) return std::nullopt;
    return std::pair{m->captured(1).toLongLong(), m->captured(2).toLongLong()};
}

// From the press of the dictation key (the XTest event sent) to the first captured audio reaching the
// application, which records from the press on and hands the audio to the worker once the dictation is
// open. The capture buffer's own length (2,048 frames, about 43 ms at 48 kHz) is part of it: the first
// buffer arrives when it is full, its first sample that much earlier. Counters: the press as the
// application saw it (key_ms), and the time to "listening" (the worker's start).
void BM_KeyPressToFirstCapturedAudio(benchmark::State& state) {
    Session& s = session();
    if (!s.app && !s.start()) {
        state.SkipWithError("the application or zenity did not come up");
        return;
    }
    double keyMs = 0, listeningMs = 0;
    for (auto _ : state) {
        if (!s.app->waitForDictation("idle", 10000)) {
            state.SkipWithError("the application did not come back to idle");
            return;
        }
        const long long pressed = monotonicNs();
        s.key(true);
        if (!s.app->waitForDictation("listening")) {
            state.SkipWithError("the dictation did not listen");
            return;
        }
        listeningMs += double(monotonicNs() - pressed) / 1e6;
        QTest::qWait(600);
        s.key(false);
        QTest::qWait(300); // the timing line comes with the stop
        const auto times = lastPressAndFirstAudio(s.app->log());
        if (!times || times->first < pressed) {
            state.SkipWithError("no timing line from the application");
            return;
        }
        state.SetIterationTime(double(times->second - pressed) / 1e9);
        keyMs += double(times->first - pressed) / 1e6;
        (void)s.app->waitForDictation("nothingHeard", 10000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["key_ms"] = keyMs / n;
    state.counters["listening_ms"] = listeningMs / n;
}
BENCHMARK(BM_KeyPressToFirstCapturedAudio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("SORVANE_SESSION_TMP"))
        return sorvane::testing::enterSession(argc, argv, SORVANE_RUN_IN_SESSION);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (std::getenv("E2E_SHOW_LOG")) std::fprintf(stderr, "%s\n", qPrintable(session().app->log()));
    session().app.reset();
    session().zenity.reset();
    return 0;
}
