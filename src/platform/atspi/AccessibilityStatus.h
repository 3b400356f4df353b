#pragma once
// Whether the desktop's accessibility is on: the accessibility bus launcher (org.a11y.Bus on the session
// bus) answers and its org.a11y.Status IsEnabled property is true. Read once, then kept current from the
// launcher's property changes and from its coming and going on the bus.

#include <QObject>
#include <QStringList>
#include <QVariantMap>

class QDBusServiceWatcher;

namespace sorvane::platform {

class AccessibilityStatus : public QObject {
    Q_OBJECT
public:
    explicit AccessibilityStatus(QObject* parent = nullptr);

    bool enabled() const { return enabled_; }
    // Asks the launcher to turn accessibility on; enabled() follows when it has.
    void enable();

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    void read();

    bool enabled_ = false;
    QDBusServiceWatcher* watcher_ = nullptr;
};

} // namespace sorvane::platform
