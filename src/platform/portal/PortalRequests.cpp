/*
 * Turns the portal's two-step protocol, a method reply followed later by a Response signal, into
 * one awaitable call. call() subscribes through a PortalResponse that lives in its coroutine
 * frame, sends the message, then suspends until the signal or the destructor resumes it. waiting_
 * lists the calls suspended on that signal, and alive_ tells those still waiting for the method
 * reply that their owner has gone.
 */
#include "platform/portal/PortalRequests.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QObject>
#include <coroutine>
#include <memory>
#include <optional>
#include <qcoro/qcorodbuspendingcall.h>

namespace sorvane::platform {

namespace Portal {

std::string reason(const Answer& answer) {
    const QString error = answer.second.value(QStringLiteral("error")).toString();
    if (!error.isEmpty()) return error.toStdString();
    // The error text wins when there is one: code 2 with the error "ended" gives "ended", while
    // code 2 alone gives "response 2".
    return answer.first == 1 ? "cancelled" : "response " + std::to_string(answer.first);
}

QString pathOf(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    // An invalid variant ends up here as an empty string, which call() takes to mean that no path
    // was returned.
    return value.toString();
}

bool offers(const QDBusConnection& bus, const char* interface, int timeoutMs) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(interface) << QStringLiteral("version");
    // Reading the version property serves as the probe: an error or a timeout yields another
    // message type and so false. The calling thread blocks meanwhile.
    return bus.call(get, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace Portal

// Receives the Response signal of one portal request; awaitable once. end() gives up on the answer and
// resumes the waiting request at once.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    struct Awaiter {
        PortalResponse* response;
        // The signal can arrive before anyone awaits it; the stored answer then lets the coroutine
        // go on without suspending.
        bool await_ready() const noexcept { return response->answer_.has_value(); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { response->waiting_ = waiting; }
        // The answer is moved out, which is why a response can be awaited just once.
        Portal::Answer await_resume() { return std::move(*response->answer_); }
    };
    Awaiter answer() { return Awaiter{this}; }

    void end() { finish(2u, {{QStringLiteral("error"), QStringLiteral("ended")}}); }

public slots:
    void onResponse(uint code, const QVariantMap& results) { finish(code, results); }

private:
    void finish(uint code, const QVariantMap& results) {
        // The first answer stands: a later signal or an end() after it is ignored.
        if (answer_) return;
        answer_.emplace(code, results);
        // Resuming must be the last step, and the handle is cleared before it: the coroutine owns
        // this object and may destroy it before resume() returns.
        if (auto waiting = std::exchange(waiting_, {})) waiting.resume();
    }

    std::optional<Portal::Answer> answer_;
    std::coroutine_handle<> waiting_;
};

PortalRequests::PortalRequests(QDBusConnection bus) : bus_(std::move(bus)) {}

PortalRequests::~PortalRequests() {
    *alive_ = false;
    // A copy is walked because each end() resumes a call() at once, and that call erases its own
    // entry from waiting_. Iterating the set itself would use an invalidated iterator.
    const auto waiting = waiting_;
    for (PortalResponse* response : waiting)
        response->end();
}

QString PortalRequests::token() {
    return QStringLiteral("sorvane_%1_%2").arg(QCoreApplication::applicationPid()).arg(++tokenCounter_);
}

void PortalRequests::closeSession(const QString& session) {
    if (session.isEmpty()) return;
    bus_.asyncCall(
        QDBusMessage::createMethodCall(Portal::service, session, Portal::session, QStringLiteral("Close")));
}

QCoro::Task<Portal::Answer> PortalRequests::call(const char* interface, const QString& method,
                                                 QList<QVariant> arguments, QVariantMap options) {
    // The portal answers on a Request object whose path follows from our bus name and a token of ours;
    // listen there before calling so the answer cannot be missed.
    const QString handleToken = token();
    // An object path allows no colon or dot, so the bus name ":1.42" becomes "1_42" and the handle
    // ends in "/1_42/" and the token.
    const QString sender = bus_.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, handleToken);
    options.insert(QStringLiteral("handle_token"), handleToken);

    // The connection and the flag are copied into the coroutine frame, so the subscription can be
    // removed after the owner has been destroyed.
    auto bus = bus_;
    const auto alive = alive_;
    auto response = std::make_unique<PortalResponse>();
    // The lambda reads handle by reference, so each switch applies to the path held at that
    // moment. The old path must be switched off before handle changes.
    const auto listen = [&](bool on) {
        if (on)
            bus.connect(Portal::service, handle, Portal::request, QStringLiteral("Response"), response.get(),
                        SLOT(onResponse(uint, QVariantMap)));
        else
            bus.disconnect(Portal::service, handle, Portal::request, QStringLiteral("Response"),
                           response.get(), SLOT(onResponse(uint, QVariantMap)));
    };
    listen(true);

    QDBusMessage message = QDBusMessage::createMethodCall(Portal::service, Portal::path, interface, method);
    arguments.append(options);
    message.setArguments(arguments);
    QDBusPendingCall pending = bus.asyncCall(message);
    const QDBusMessage reply = co_await pending;
    // The owner may have gone while the bus answered: then nothing of it may be touched.
    if (!*alive) {
        listen(false);
        co_return Portal::Answer{2u, {{QStringLiteral("error"), QStringLiteral("ended")}}};
    }
    if (reply.type() != QDBusMessage::ReplyMessage) {
        listen(false);
        co_return Portal::Answer{2u, {{QStringLiteral("error"), reply.errorName()}}};
    }
    const QString actual = Portal::pathOf(reply.arguments().value(0));
    if (!actual.isEmpty() && actual != handle) {
        // An older portal chose its own path.
        listen(false);
        handle = actual;
        listen(true);
    }
    // From here the destructor can end this call; until now it was covered by alive_ alone.
    waiting_.insert(response.get());
    auto answer = response->answer(); // a named awaiter: never co_await a braced temporary
    Portal::Answer result = co_await answer;
    // Resumption by the destructor also passes here, while its body is still running and the set
    // exists. Without the erase, a pointer to the destroyed response would remain.
    waiting_.erase(response.get());
    listen(false);
    co_return result;
}

} // namespace sorvane::platform

#include "PortalRequests.moc"
