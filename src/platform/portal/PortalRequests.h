#pragma once
// Calls of the desktop portal that answer through a Request object (org.freedesktop.portal.Request's
// Response signal): the call is made with a handle token of ours, the answer awaited on the request's
// path. One instance per user of the portal; when it goes, every request still waiting ends at once
// with an error answer, so no coroutine is left suspended behind its owner.

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <qcoro/qcorotask.h>
#include <set>
#include <string>
#include <utility>

namespace sorvane::platform {

class PortalResponse;

namespace Portal {
inline constexpr auto service = "org.freedesktop.portal.Desktop";
inline constexpr auto path = "/org/freedesktop/portal/desktop";
inline constexpr auto request = "org.freedesktop.portal.Request";
inline constexpr auto session = "org.freedesktop.portal.Session";

// A response code (0 success, 1 cancelled by the user, 2 ended otherwise) and its results.
using Answer = std::pair<uint, QVariantMap>;
// Why a request did not succeed: the D-Bus error, or the portal's response code.
std::string reason(const Answer& answer);
// Reads a path the portal may send as an object path or as a string.
QString pathOf(const QVariant& value);
// Whether the session bus has a portal with the interface. Asks the bus, waiting at most the given
// time; for start-up decisions only.
bool offers(const QDBusConnection& bus, const char* interface, int timeoutMs = 2000);
} // namespace Portal

class PortalRequests {
public:
    explicit PortalRequests(QDBusConnection bus);
    ~PortalRequests();
    PortalRequests(const PortalRequests&) = delete;
    PortalRequests& operator=(const PortalRequests&) = delete;

    // Calls the method of the portal's interface with the arguments and the options (a handle token
    // added) and awaits the portal's answer; a call the bus refuses answers 2 with its error.
    QCoro::Task<Portal::Answer> call(const char* interface, const QString& method, QList<QVariant> arguments,
                                     QVariantMap options);
    // A token of ours for a session or request handle, new on every call.
    QString token();
    // Closes a portal session (no answer awaited).
    void closeSession(const QString& session);

    QDBusConnection& bus() { return bus_; }

private:
    QDBusConnection bus_;
    unsigned tokenCounter_ = 0;
    std::set<PortalResponse*> waiting_; // requests waiting for the portal's answer
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sorvane::platform
