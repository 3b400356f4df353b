/*
 * Keeps one cached flag in step with the accessibility launcher on the session bus. The
 * constructor subscribes to property changes and to the launcher's coming and going, then reads
 * the property once; after that the flag changes only through those signals or through `enable`.
 * Reads and writes are blocking calls made by `callProperties`.
 */
#include "platform/atspi/AccessibilityStatus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace sorvane::platform {

namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A call on the bus's standard properties interface. A plain message rather than a QDBusInterface: no
// introspection round trip before the call.
QDBusMessage callProperties(const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, propertiesInterface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call);
}

} // namespace

AccessibilityStatus::AccessibilityStatus(QObject* parent) : QObject(parent) {
    auto bus = QDBusConnection::sessionBus();
    // Without a session bus the flag stays false and `watcher_` stays null.
    if (!bus.isConnected()) return;
    bus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    watcher_ = new QDBusServiceWatcher(
        service, bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { read(); });
    // A launcher that has gone sends no property change, so the flag is cleared here.
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { enabled_ = false; });
    // Read after subscribing, so a change in between still arrives as a signal.
    read();
}

void AccessibilityStatus::read() {
    const QDBusReply<QDBusVariant> reply =
        callProperties(QStringLiteral("Get"), {statusInterface, QStringLiteral("IsEnabled")});
    enabled_ = reply.isValid() && reply.value().variant().toBool();
}

void AccessibilityStatus::enable() {
    callProperties(QStringLiteral("Set"),
                   {statusInterface, QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(true))});
    // Reads the value back, so a refused or failed request is not taken for success.
    read();
}

void AccessibilityStatus::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                            const QStringList& invalidated) {
    // The properties interface signals for every interface at this path. A change may carry the
    // new value or only name the property as invalidated, which needs a fresh read.
    if (interface != statusInterface) return;
    if (changed.contains(QStringLiteral("IsEnabled")))
        enabled_ = changed.value(QStringLiteral("IsEnabled")).toBool();
    else if (invalidated.contains(QStringLiteral("IsEnabled")))
        read();
}

} // namespace sorvane::platform
