#include "platform/portal/PortalShortcutGrabber.h"

#include "platform/KeyTable.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QTimer>
#include <qcoro/qcorodbuspendingcall.h>
#include <coroutine>
#include <optional>
#include <set>
#include <utility>

namespace sorvane::platform {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace Portal {

void registerTypes() {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcutList>();
}

bool offersGlobalShortcuts(const QDBusConnection& bus, int timeoutMs) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(globalShortcuts) << QStringLiteral("version");
    return bus.call(get, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace Portal

namespace {

// What the portal shows the user for each action.
QString description(ShortcutGrabber::Action action) {
    switch (action) {
    case ShortcutGrabber::Action::toggleDictation:
        return QStringLiteral("Start/stop dictation");
    case ShortcutGrabber::Action::pasteLast:
        return QStringLiteral("Paste last transcript");
    case ShortcutGrabber::Action::correctLast:
        return QStringLiteral("Correct last dictation");
    }
    return {};
}

QString shortcutId(ShortcutGrabber::Action action) {
    const std::string_view name = core::GlobalShortcuts::name(action);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// Reads a path the portal may send as an object path or as a string.
QString pathOf(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// Why a request did not succeed: the D-Bus error, or the portal's response code (1 cancelled by the user).
std::string reason(const std::pair<uint, QVariantMap>& answer) {
    const QString error = answer.second.value(QStringLiteral("error")).toString();
    if (!error.isEmpty()) return error.toStdString();
    return answer.first == 1 ? "cancelled" : "response " + std::to_string(answer.first);
}

} // namespace

// Receives the Response signal of one portal request; awaitable once. end() gives up on the answer and
// resumes the waiting request at once, so a grabber that goes leaves no request suspended behind it.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    using Answer = std::pair<uint, QVariantMap>;

    // Awaits the answer (or the end).
    struct Awaiter {
        PortalResponse* response;
        bool await_ready() const noexcept { return response->answer_.has_value(); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { response->waiting_ = waiting; }
        Answer await_resume() { return std::move(*response->answer_); }
    };
    Awaiter answer() { return Awaiter{this}; }

    void end() { finish(2u, {{QStringLiteral("error"), QStringLiteral("ended")}}); }

public slots:
    void onResponse(uint code, const QVariantMap& results) { finish(code, results); }

private:
    void finish(uint code, const QVariantMap& results) {
        if (answer_) return;
        answer_.emplace(code, results);
        if (auto waiting = std::exchange(waiting_, {})) waiting.resume();
    }

    std::optional<Answer> answer_;
    std::coroutine_handle<> waiting_;
};

PortalShortcutGrabber::PortalShortcutGrabber(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(bus) {
    Portal::registerTypes();
    bus_.connect(Portal::service, Portal::path, Portal::globalShortcuts, QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

PortalShortcutGrabber::~PortalShortcutGrabber() {
    *destroyed_ = true;
    // The requests still waiting for the portal end now; bind() sees destroyed_ and stops.
    const auto waiting = waiting_;
    for (PortalResponse* response : waiting)
        response->end();
    closeSession();
}

std::optional<std::string> PortalShortcutGrabber::grab(Action action, const core::KeyCombination& combination) {
    wanted_[action] = combination;
    scheduleBind();
    return std::nullopt;
}

void PortalShortcutGrabber::release(Action action) {
    if (wanted_.erase(action)) scheduleBind();
}

void PortalShortcutGrabber::scheduleBind() {
    // The three actions usually change together: one bind for all of them.
    if (bindScheduled_) return;
    bindScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        bindScheduled_ = false;
        bind();
    });
}

void PortalShortcutGrabber::closeSession() {
    if (session_.isEmpty()) return;
    bus_.asyncCall(
        QDBusMessage::createMethodCall(Portal::service, session_, Portal::session, QStringLiteral("Close")));
    session_.clear();
}

QCoro::Task<std::pair<uint, QVariantMap>>
PortalShortcutGrabber::request(const QString& method, QList<QVariant> arguments, QVariantMap options) {
    // The portal answers on a Request object whose path follows from our bus name and a token of ours;
    // listen there before calling so the answer cannot be missed.
    const QString token =
        QStringLiteral("sorvane_%1_%2").arg(QCoreApplication::applicationPid()).arg(++tokenCounter_);
    const QString sender = bus_.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    options.insert(QStringLiteral("handle_token"), token);

    auto bus = bus_;
    auto response = std::make_unique<PortalResponse>();
    bus.connect(Portal::service, handle, Portal::request, QStringLiteral("Response"), response.get(),
                SLOT(onResponse(uint, QVariantMap)));

    QDBusMessage call =
        QDBusMessage::createMethodCall(Portal::service, Portal::path, Portal::globalShortcuts, method);
    arguments.append(options);
    call.setArguments(arguments);
    QDBusPendingCall pending = bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        bus.disconnect(Portal::service, handle, Portal::request, QStringLiteral("Response"), response.get(),
                       SLOT(onResponse(uint, QVariantMap)));
        co_return std::pair<uint, QVariantMap>{2u, {{QStringLiteral("error"), reply.errorName()}}};
    }
    const QString actual = pathOf(reply.arguments().value(0));
    if (!actual.isEmpty() && actual != handle) {
        // An older portal chose its own path.
        bus.disconnect(Portal::service, handle, Portal::request, QStringLiteral("Response"), response.get(),
                       SLOT(onResponse(uint, QVariantMap)));
        handle = actual;
        bus.connect(Portal::service, handle, Portal::request, QStringLiteral("Response"), response.get(),
                    SLOT(onResponse(uint, QVariantMap)));
    }
    waiting_.insert(response.get());
    auto answer = response->answer(); // a named awaiter: never co_await a braced temporary
    const auto [code, results] = co_await answer;
    waiting_.erase(response.get());
    bus.disconnect(Portal::service, handle, Portal::request, QStringLiteral("Response"), response.get(),
                   SLOT(onResponse(uint, QVariantMap)));
    co_return std::pair<uint, QVariantMap>{code, results};
}

QCoro::Task<> PortalShortcutGrabber::bind() {
    if (binding_) {
        bindAgain_ = true;
        co_return;
    }
    binding_ = true;
    const auto destroyed = destroyed_;
    do {
        bindAgain_ = false;
        closeSession();
        const auto wanted = wanted_;
        if (wanted.empty()) break;

        const QVariantMap sessionOptions{
            {QStringLiteral("session_handle_token"), QStringLiteral("sorvane_%1").arg(++tokenCounter_)}};
        auto creating = request(QStringLiteral("CreateSession"), {}, sessionOptions);
        const auto created = co_await creating;
        if (*destroyed) co_return;
        if (bindAgain_) continue;
        std::string refusal;
        PortalShortcutList bound;
        if (created.first != 0) {
            refusal = "no portal session: " + reason(created);
        } else {
            session_ = pathOf(created.second.value(QStringLiteral("session_handle")));
            PortalShortcutList shortcuts;
            for (const auto& [action, combination] : wanted) {
                QVariantMap properties{{QStringLiteral("description"), description(action)}};
                if (const auto trigger = KeyTable::trigger(combination))
                    properties.insert(QStringLiteral("preferred_trigger"), QString::fromStdString(*trigger));
                shortcuts.append({shortcutId(action), properties});
            }
            const QList<QVariant> arguments{QVariant::fromValue(QDBusObjectPath(session_)),
                                            QVariant::fromValue(shortcuts), QString()};
            auto binding = request(QStringLiteral("BindShortcuts"), arguments, {});
            const auto answer = co_await binding;
            if (*destroyed) co_return;
            if (bindAgain_) continue;
            if (answer.first != 0) {
                refusal = "portal refused: " + reason(answer);
            } else {
                const QVariant list = answer.second.value(QStringLiteral("shortcuts"));
                if (list.canConvert<QDBusArgument>())
                    list.value<QDBusArgument>() >> bound;
                else
                    bound = list.value<PortalShortcutList>();
                refusal = "not bound by the portal";
            }
        }
        std::set<QString> boundIds;
        for (const PortalShortcut& s : bound)
            boundIds.insert(s.id);
        for (const auto& [action, combination] : wanted) {
            if (boundIds.count(shortcutId(action))) continue;
            reportRefused(action, refusal);
            if (*destroyed) co_return;
        }
    } while (bindAgain_);
    binding_ = false;
    emit bindFinished();
}

void PortalShortcutGrabber::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                      const QVariantMap&) {
    if (session_.isEmpty() || session.path() != session_) return;
    for (Action action : core::GlobalShortcuts::allActions) {
        if (shortcutId(action) == id && wanted_.count(action)) {
            reportPressed(action);
            return;
        }
    }
}

} // namespace sorvane::platform

#include "PortalShortcutGrabber.moc"
