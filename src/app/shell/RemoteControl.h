#pragma once
// Sorvane on the session bus: the service "app.sorvane.Sorvane" (object "/app/sorvane/Sorvane",
// interface "app.sorvane.Sorvane") with the methods Toggle, PasteLast, CorrectLast and ShowMain. It is
// how the global actions are reached where no program may grab keys (Wayland): users bind
// `sorvane --toggle`, `--paste-last` and `--correct-last` in their desktop's keyboard settings, and
// those command lines call the running instance. A second launch shows the running instance's main
// window the same way. Only processes of the same user may call it.

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace sorvane::app {

class RemoteControl : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.sorvane.Sorvane")

public:
    static constexpr auto serviceName = "app.sorvane.Sorvane";
    static constexpr auto objectPath = "/app/sorvane/Sorvane";
    static constexpr auto interfaceName = "app.sorvane.Sorvane";

    enum class Claim {
        owned,         // this process now offers the service
        otherInstance, // another process has the name: Sorvane is already running
        noBus,         // no session bus to offer it on
    };

    explicit RemoteControl(QDBusConnection bus, QObject* parent = nullptr);
    ~RemoteControl() override;

    // Exports the object and takes the service name (without queueing for it).
    Claim claim();

public slots:
    Q_SCRIPTABLE void Toggle();
    Q_SCRIPTABLE void PasteLast();
    Q_SCRIPTABLE void CorrectLast();
    Q_SCRIPTABLE void ShowMain();

signals:
    void toggleRequested();
    void pasteLastRequested();
    void correctLastRequested();
    void showMainRequested();

private:
    // Refuses (with an error reply) callers that run as another user.
    bool callerAllowed();

    QDBusConnection bus_;
    bool owned_ = false;
};

namespace RemoteCommands {

enum class Command { toggle, pasteLast, correctLast, showMain };

// The command a command line asks for ("--toggle", "--paste-last", "--correct-last"); none for a plain
// launch.
std::optional<Command> fromArguments(const QStringList& arguments);
// The D-Bus method of a command ("Toggle").
QString method(Command command);
// Asks the running instance to carry out the command: none when it did, else why not, for the user.
QCoro::Task<std::optional<QString>> send(QDBusConnection bus, Command command);

// What the application entry does before creating the application: a command line with a command
// sends it to the running instance and gives the exit status (0 done, 1 not, with the reason on
// standard error); a plain launch takes the service name through `service`, and when another instance
// has it, asks that one to show its main window and gives 0. None: go on with the launch.
QCoro::Task<std::optional<int>> beforeLaunch(QStringList arguments, QDBusConnection bus,
                                             RemoteControl& service);

} // namespace RemoteCommands

} // namespace sorvane::app
