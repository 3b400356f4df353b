/*
 * Uses a name on the session bus to find a running instance and pass commands to it.
 * beforeLaunch() sends the command given as an argument, or else claims the name and, if another
 * instance holds it, asks that one to show its window. It yields an exit status when this process
 * is done, and none when it should go on to launch. In the receiving instance the calls arrive at
 * the slots, which check the caller and emit a signal for others to act on.
 */
#include "app/shell/RemoteControl.h"

#include "platform/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <cstdio>
#include <qcoro/qcorodbuspendingcall.h>
#include <unistd.h>

namespace sorvane::app {

RemoteControl::RemoteControl(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

RemoteControl::~RemoteControl() {
    // A process that did not get the name has nothing to give back.
    if (!owned_) return;
    bus_.unregisterObject(objectPath);
    bus_.unregisterService(serviceName);
}

RemoteControl::Claim RemoteControl::claim() {
    if (owned_) return Claim::owned;
    if (!bus_.isConnected() || !bus_.interface()) return Claim::noBus;
    // Without queueing, a taken name is reported at once instead of being handed over later;
    // without replacement, a later instance cannot take the name from this one.
    const auto reply =
        bus_.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) return Claim::noBus;
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) return Claim::otherInstance;
    if (!bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        // The name goes back when the object cannot be exported; otherwise later instances would
        // find an owner that answers none of their calls.
        bus_.unregisterService(serviceName);
        platform::systemLog(
            QStringLiteral("Sorvane: could not offer %1 on the session bus").arg(serviceName));
        return Claim::noBus;
    }
    owned_ = true;
    return Claim::owned;
}

// A direct call from within the process passes. For a bus call, the bus itself is asked which user
// owns the sender's connection, and a failed lookup counts as a refusal.
bool RemoteControl::callerAllowed() {
    if (!calledFromDBus()) return true;
    const auto uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid() && uid.value() == ::geteuid()) return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the user running Sorvane may control it"));
    return false;
}

void RemoteControl::Toggle() {
    if (callerAllowed()) emit toggleRequested();
}

void RemoteControl::PasteLast() {
    if (callerAllowed()) emit pasteLastRequested();
}

void RemoteControl::CorrectLast() {
    if (callerAllowed()) emit correctLastRequested();
}

void RemoteControl::ShowMain() {
    if (callerAllowed()) emit showMainRequested();
}

namespace RemoteCommands {

std::optional<Command> fromArguments(const QStringList& arguments) {
    // Skips the program name and takes the first option it knows: "--paste-last --toggle" gives
    // pasteLast. Other arguments are passed over, and showMain has no option.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--toggle")) return Command::toggle;
        if (argument == QLatin1String("--paste-last")) return Command::pasteLast;
        if (argument == QLatin1String("--correct-last")) return Command::correctLast;
    }
    return std::nullopt;
}

// The names must match the slots of RemoteControl letter for letter, since the bus finds a method
// by its name.
QString method(Command command) {
    switch (command) {
    case Command::toggle:
        return QStringLiteral("Toggle");
    case Command::pasteLast:
        return QStringLiteral("PasteLast");
    case Command::correctLast:
        return QStringLiteral("CorrectLast");
    case Command::showMain:
        return QStringLiteral("ShowMain");
    }
    return {};
}

// None means the call was answered; otherwise the result is a text for the user.
QCoro::Task<std::optional<QString>> send(QDBusConnection bus, Command command) {
    if (!bus.isConnected()) co_return QStringLiteral("There is no session bus to reach Sorvane on.");
    const QDBusMessage call = QDBusMessage::createMethodCall(
        RemoteControl::serviceName, RemoteControl::objectPath, RemoteControl::interfaceName, method(command));
    QDBusPendingCall pending = bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ReplyMessage) co_return std::nullopt;
    // Both errors mean that nobody owns the service name.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        co_return QStringLiteral("Sorvane is not running.");
    co_return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

// The arguments and the bus are taken by value so that they live across the suspensions; the
// service is a reference and must outlive the task.
QCoro::Task<std::optional<int>> beforeLaunch(QStringList arguments, QDBusConnection bus,
                                             RemoteControl& service) {
    // Handled before the claim, so a process that just delivers a command does not take the name
    // itself.
    if (const auto command = fromArguments(arguments)) {
        auto sending = send(bus, *command);
        const auto failure = co_await sending;
        if (!failure) co_return 0;
        std::fprintf(stderr, "sorvane: %s\n", qPrintable(*failure));
        co_return 1;
    }
    switch (service.claim()) {
    case RemoteControl::Claim::owned:
        co_return std::nullopt;
    case RemoteControl::Claim::noBus:
        platform::systemLog(
            QStringLiteral("Sorvane: no session bus; the command-line actions are unavailable"));
        co_return std::nullopt;
    case RemoteControl::Claim::otherInstance:
        break;
    }
    auto showing = send(bus, Command::showMain);
    const auto failure = co_await showing;
    if (!failure) co_return 0;
    // The other instance did not answer (it may be quitting): run this one instead.
    platform::systemLog(QStringLiteral("Sorvane: the running instance did not answer (%1)").arg(*failure));
    co_return std::nullopt;
}

} // namespace RemoteCommands

} // namespace sorvane::app
