#pragma once
// The real application in the headless session, watched and driven the way scripted runs do it: its
// status file (SORVANE_STATUS_FILE) read back, its command file written, its log collected. Each
// instance has its own status file; the process is killed at the end of the test if still running.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QSettings>
#include <QTest>
#include <functional>

namespace sorvane::testing {

inline QString sessionFolder() {
    return qEnvironmentVariable("SORVANE_SESSION_TMP");
}

// Preferences written before the application starts, in its own stored form (each value a JSON text).
inline void presetPreferences(const std::map<QString, QString>& jsonValues) {
    QSettings ini(qEnvironmentVariable("XDG_CONFIG_HOME") + "/quellix/sorvane.conf", QSettings::IniFormat);
    for (const auto& [key, value] : jsonValues)
        ini.setValue(key, value);
    ini.sync();
}

class RunningApp {
public:
    explicit RunningApp(const QString& name, const QStringList& arguments = {},
                        const std::map<QString, QString>& environment = {},
                        const QString& program = SORVANE_APP_PROGRAM) {
        // A status path the test gives is used as it is (with whatever the test put there).
        const auto given = environment.find("SORVANE_STATUS_FILE");
        statusPath_ =
            given != environment.end() ? given->second : sessionFolder() + "/" + name + ".status.json";
        if (given == environment.end()) QFile::remove(statusPath_);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SORVANE_STATUS_FILE", statusPath_);
        for (const auto& [key, value] : environment)
            env.insert(key, value);
        process_.setProcessEnvironment(env);
        process_.start(program, arguments);
        process_.waitForStarted();
    }
    ~RunningApp() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QProcess& process() { return process_; }
    const QString& statusPath() const { return statusPath_; }

    QJsonObject status() const {
        QFile file(statusPath_);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Waits until the status satisfies the test.
    bool waitFor(const std::function<bool(const QJsonObject&)>& test, int timeoutMs = 30000) {
        return QTest::qWaitFor([&] { return test(status()); }, timeoutMs);
    }
    // Waits until "dictation" starts with the case name.
    bool waitForDictation(const QString& caseName, int timeoutMs = 30000) {
        return waitFor([&](const QJsonObject& s) { return s["dictation"].toString().startsWith(caseName); },
                       timeoutMs);
    }
    bool waitForModel(int timeoutMs = 120000) {
        return waitFor([](const QJsonObject& s) { return s["model"] == "ready" && s["hotkey"] == true; },
                       timeoutMs);
    }
    // Hands lines to the command file, which the application claims within 1.5 s.
    void command(const QString& lines) {
        QSaveFile file(statusPath_ + ".cmd");
        file.open(QIODevice::WriteOnly);
        file.write(lines.toUtf8());
        file.commit();
    }
    bool commandTaken(int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return !QFile::exists(statusPath_ + ".cmd"); }, timeoutMs);
    }
    // Everything the application wrote to standard error so far.
    QString log() {
        log_ += QString::fromUtf8(process_.readAllStandardError());
        return log_;
    }
    bool waitForExit(int timeoutMs = 20000) {
        return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
    }

private:
    QProcess process_;
    QString statusPath_;
    QString log_;
};

} // namespace sorvane::testing
