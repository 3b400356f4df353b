#pragma once
// System-wide hot keys through the desktop portal's GlobalShortcuts interface (Wayland sessions, where
// no client may grab keys itself). The three actions are bound together in one portal session, each
// with its description and the wanted combination as the preferred trigger; the desktop may let the
// user pick other keys. Every change of the wanted set opens a new session (the portal binds a
// session's shortcuts once) and closes the old one. An action the portal does not confirm is refused
// through the refusal handler. All calls are asynchronous, so the main thread never waits on the portal.

#include "platform/ShortcutGrabber.h"
#include "platform/portal/PortalRequests.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>
#include <set>

namespace sorvane::platform {

// One entry of the portal's shortcut lists, a(sa{sv}): an id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcutList = QList<PortalShortcut>;
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

namespace Portal {
inline constexpr auto globalShortcuts = "org.freedesktop.portal.GlobalShortcuts";
// Registers the D-Bus types above (once per process; safe to call again).
void registerTypes();
// Whether the session bus has a portal with the GlobalShortcuts interface. Asks the bus, waiting at
// most the given time; for start-up decisions only.
bool offersGlobalShortcuts(const QDBusConnection& bus, int timeoutMs = 2000);
} // namespace Portal

class PortalShortcutGrabber : public QObject, public ShortcutGrabber {
    Q_OBJECT

public:
    explicit PortalShortcutGrabber(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalShortcutGrabber() override;

    // Always pending: the answer comes later, as a refusal or not at all.
    std::optional<std::string> grab(Action action, const core::KeyCombination& combination) override;
    void release(Action action) override;

    // The session the shortcuts are bound in (empty before the first bind), for tests.
    QString sessionHandle() const { return session_; }

signals:
    // A bind finished (bound or refused); for tests and diagnostics.
    void bindFinished();

private slots:
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);

private:
    void scheduleBind();
    QCoro::Task<> bind();
    void closeSession();

    QDBusConnection bus_;
    PortalRequests requests_;
    std::map<Action, core::KeyCombination> wanted_;
    QString session_;
    bool bindScheduled_ = false;
    bool binding_ = false;
    bool bindAgain_ = false;
    std::shared_ptr<bool> destroyed_ = std::make_shared<bool>(false);
};

} // namespace sorvane::platform

Q_DECLARE_METATYPE(sorvane::platform::PortalShortcut)
Q_DECLARE_METATYPE(sorvane::platform::PortalShortcutList)
