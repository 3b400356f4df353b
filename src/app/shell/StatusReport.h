#pragma once
// The two hooks of scripted runs, switched on by SORVANE_STATUS_FILE (a file path): the status file, a
// compact JSON object with sorted keys rewritten whenever something it shows changes, and the command
// file (the same path plus ".cmd"), claimed and carried out line by line at every permission refresh.
// Without the variable neither exists. Main thread only.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace sorvane::app {

class Application;

class StatusReport : public QObject {
    Q_OBJECT
public:
    // Writes the file at once and again after every change of the model or its services.
    StatusReport(Application& model, QString path, QObject* parent = nullptr);

    // Every key of the status file with its value now.
    static QJsonObject fields(Application& model);
    // Writes the file now (atomically; errors are ignored).
    void write();

private slots:
    void schedule();

private:
    Application& model_;
    QString path_;
    bool scheduled_ = false;
};

namespace TestCommands {

// The status file's path from SORVANE_STATUS_FILE, or none.
std::optional<QString> statusPath();
// Claims "<status>.cmd" (renamed to "<status>.cmd.taken"), runs its lines and deletes it.
void run(Application& model, const QString& statusFile);
// Runs one command line; an unknown command is logged ("Sorvane: unknown test command …").
void execute(Application& model, const QString& line);
// The "|"-separated fields after a line's first space, each trimmed; one empty field without a space.
QStringList fields(const QString& line);

} // namespace TestCommands

} // namespace sorvane::app
