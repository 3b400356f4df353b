#pragma once
// Helpers for tests that type into real programs inside the headless session: starting zenity,
// lxterminal and the Qt test program, waiting for their windows to have the focus, and asking a second
// accessibility client (sorvane-atspi-probe) and a second clipboard client (sorvane-test-fields) what
// they see. Everything waits with the event loop running: this process may own the clipboard, and
// other programs ask it for the contents while we wait.

#include "platform/x11/X11Workspace.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>
#include <map>
#include <memory>
#include <optional>

namespace sorvane::testing {

inline QString testProgram(const char* name) {
    return QString(SORVANE_TEST_PROGRAMS) + "/" + name;
}

// Runs a command to its end with the event loop running; its standard output, or none on failure.
inline std::optional<QByteArray> runWithEvents(const QString& program, const QStringList& args,
                                               int timeoutMs = 20000) {
    QProcess p;
    p.start(program, args);
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
}

struct FocusedText {
    QString text;
    QString role;
};

// The focused element of a process as the second accessibility client sees it.
inline std::optional<FocusedText> focusedText(qint64 pid) {
    const auto out = runWithEvents(testProgram("sorvane-atspi-probe"), {"text", QString::number(pid)});
    if (!out) return std::nullopt;
    const auto json = QJsonDocument::fromJson(*out).object();
    return FocusedText{json["text"].toString(), json["role"].toString()};
}

inline bool probe(const QStringList& args) {
    return runWithEvents(testProgram("sorvane-atspi-probe"), args).has_value();
}

// Waits until the program's window is the active one and one of its elements has the focus.
inline bool waitForFocus(qint64 pid, int timeoutMs = 30000) {
    platform::X11Workspace workspace;
    return QTest::qWaitFor(
        [&] {
            const auto front = workspace.frontmost();
            return front && front->pid == pid && focusedText(pid).has_value();
        },
        timeoutMs);
}

// A program started for one test and killed at its end.
class Program {
public:
    Program(const QString& program, const QStringList& args,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setProcessEnvironment(environment);
        process_.start(program, args);
        process_.waitForStarted();
    }
    ~Program() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    qint64 pid() const { return process_.processId(); }
    // Waits for a line of standard output that equals line.
    bool waitForLine(const QByteArray& line, int timeoutMs = 20000) {
        return QTest::qWaitFor(
            [&] {
                while (process_.canReadLine())
                    if (process_.readLine().trimmed() == line) return true;
                return false;
            },
            timeoutMs);
    }
    // Waits until the program's window is the active one and one of its elements has the focus (our Qt
    // test program says "ready" first).
    bool waitForFocus(int timeoutMs = 30000) {
        if (process_.program().endsWith("sorvane-test-fields") && !waitForLine("ready", timeoutMs))
            return false;
        return sorvane::testing::waitForFocus(pid(), timeoutMs);
    }
    void write(const QByteArray& data) { process_.write(data); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

// The clipboard (or PRIMARY) as another program sees it: every format with its data.
inline std::map<QString, QByteArray> clipboardSeenElsewhere(bool primary = false) {
    std::map<QString, QByteArray> out;
    const auto dump =
        runWithEvents(testProgram("sorvane-test-fields"),
                      primary ? QStringList{"dump-clipboard", "primary"} : QStringList{"dump-clipboard"});
    if (!dump) return out;
    const auto json = QJsonDocument::fromJson(*dump).object();
    for (auto it = json.begin(); it != json.end(); ++it)
        out[it.key()] = QByteArray::fromBase64(it.value().toString().toLatin1());
    return out;
}

// Marks the active window with an application id (as GTK programs do) so that it counts as that program.
inline bool setActiveWindowAppId(const QString& appId) {
    const auto root = runWithEvents("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    if (!root) return false;
    const QString window = QString::fromLatin1(*root).trimmed().section(' ', -1);
    return runWithEvents("xprop", {"-id", window, "-f", "_GTK_APPLICATION_ID", "8u", "-set",
                                   "_GTK_APPLICATION_ID", appId})
        .has_value();
}

} // namespace sorvane::testing
