#pragma once
// The two hooks of scripted runs, switched on by SORVANE_STATUS_FILE (a file path): the status file, a
// compact JSON object with sorted keys rewritten whenever something it shows changes, and the command
// file (the same path plus ".cmd"), claimed and carried out line by line at once and every 1.5 s. Without
// the variable neither exists. The report also keeps the figures only scripted runs ask for (sounds
// played, paste-last calls, the last outcome and style), from the services' signals. Main thread only.

#include "core/settings/AppPaths.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>

namespace sorvane::app {

class Application;

class StatusReport : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds commandInterval{1500};

    // The status file's path from SORVANE_STATUS_FILE, or none (also when it is set but empty).
    static std::optional<QString> pathFrom(const core::AppPaths::Environment& environment);

    // Writes the file at once and again after every change of the application's services; runs the
    // command file at once and then every commandInterval.
    StatusReport(Application& app, QString path, QObject* parent = nullptr);

    // Every key of the status file with its value now.
    QJsonObject fields() const;
    // Writes the file now (atomically, 0600); a symbolic link or another user's file at the path is
    // refused and logged, other errors are ignored.
    void write();
    // Claims "<status>.cmd" (renamed to "<status>.cmd.taken"), runs its lines and deletes it; only a
    // regular file this user owns is read.
    void runCommands();
    // Runs one command line; an unknown command is logged ("Sorvane: unknown test command …").
    void execute(const QString& line);

private slots:
    void schedule();

private:
    Application& app_;
    QString path_;
    QString writeProblem_; // why the last write failed, so it is logged once
    bool scheduled_ = false;
    QTimer commands_;
    int soundsPlayed_ = 0;
    int pasteLastCalls_ = 0;
    QString lastOutcome_;
    QString lastStyle_;
    std::optional<QString> nextTranscript_;
};

namespace TestCommands {

// The "|"-separated fields after a line's first space, each trimmed; one empty field without a space.
QStringList fields(const QString& line);

} // namespace TestCommands

} // namespace sorvane::app
