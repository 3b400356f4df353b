#include "platform/atspi/AccessibilityStatus.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace sorvane::platform {

namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

AccessibilityStatus::AccessibilityStatus(QObject* parent) : QObject(parent) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    watcher_ = new QDBusServiceWatcher(
        service, bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { read(); });
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { enabled_ = false; });
    read();
}

void AccessibilityStatus::read() {
    QDBusInterface properties(service, path, propertiesInterface, QDBusConnection::sessionBus());
    const QDBusReply<QDBusVariant> reply =
        properties.call(QStringLiteral("Get"), statusInterface, QStringLiteral("IsEnabled"));
    enabled_ = reply.isValid() && reply.value().variant().toBool();
}

void AccessibilityStatus::enable() {
    QDBusInterface properties(service, path, propertiesInterface, QDBusConnection::sessionBus());
    properties.call(QStringLiteral("Set"), statusInterface, QStringLiteral("IsEnabled"),
                    QVariant::fromValue(QDBusVariant(true)));
    read();
}

void AccessibilityStatus::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                            const QStringList& invalidated) {
    if (interface != statusInterface) return;
    if (changed.contains(QStringLiteral("IsEnabled")))
        enabled_ = changed.value(QStringLiteral("IsEnabled")).toBool();
    else if (invalidated.contains(QStringLiteral("IsEnabled")))
        read();
}

} // namespace sorvane::platform
