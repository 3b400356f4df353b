#include "platform/secrets/SecretService.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <qcoro/qcorodbuspendingcall.h>

namespace sorvane::platform {

namespace {

constexpr auto serviceName = "org.freedesktop.secrets";
constexpr auto servicePath = "/org/freedesktop/secrets";
constexpr auto serviceInterface = "org.freedesktop.Secret.Service";
constexpr auto collectionInterface = "org.freedesktop.Secret.Collection";
constexpr auto itemInterface = "org.freedesktop.Secret.Item";
constexpr int timeoutMs = 5000;

// The Secret Service's secret: (session, parameters, value, content type).
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& out, const Secret& s) {
    out.beginStructure();
    out << s.session << s.parameters << s.value << s.contentType;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Secret& s) {
    in.beginStructure();
    in >> s.session >> s.parameters >> s.value >> s.contentType;
    in.endStructure();
    return in;
}

} // namespace

} // namespace sorvane::platform

Q_DECLARE_METATYPE(sorvane::platform::Secret)

namespace sorvane::platform {

namespace {

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    (void)registered;
}

QDBusMessage call(const QString& path, const char* interface, const char* method,
                  const QList<QVariant>& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, path, interface, QString::fromLatin1(method));
    message.setArguments(arguments);
    return message;
}

bool failed(const QDBusMessage& reply) {
    return reply.type() != QDBusMessage::ReplyMessage;
}

// The unlocked items of a SearchItems reply.
QList<QDBusObjectPath> unlockedItems(const QDBusMessage& reply) {
    if (failed(reply) || reply.arguments().isEmpty()) return {};
    return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
}

// No prompt ("/"): the call was done without asking the user.
bool noPrompt(const QVariant& prompt) {
    return qdbus_cast<QDBusObjectPath>(prompt).path() == QLatin1String("/");
}

} // namespace

SecretService::SecretService(QDBusConnection bus) : bus_(std::move(bus)) {
    registerTypes();
}

QCoro::Task<std::optional<QString>> SecretService::openSession() {
    QDBusPendingCall pending =
        bus_.asyncCall(call(servicePath, serviceInterface, "OpenSession",
                            {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))}),
                       timeoutMs);
    const QDBusMessage reply = co_await pending;
    if (failed(reply) || reply.arguments().size() < 2) co_return std::nullopt;
    co_return qdbus_cast<QDBusObjectPath>(reply.arguments().at(1)).path();
}

QCoro::Task<std::optional<QString>> SecretService::lookup(Attributes attributes) {
    QDBusPendingCall searching = bus_.asyncCall(
        call(servicePath, serviceInterface, "SearchItems", {QVariant::fromValue(attributes)}), timeoutMs);
    const QDBusMessage found = co_await searching;
    const auto items = unlockedItems(found);
    if (items.isEmpty()) co_return std::nullopt;
    const auto session = co_await openSession();
    if (!session) co_return std::nullopt;
    QDBusPendingCall reading = bus_.asyncCall(call(items.first().path(), itemInterface, "GetSecret",
                                                   {QVariant::fromValue(QDBusObjectPath(*session))}),
                                              timeoutMs);
    const QDBusMessage read = co_await reading;
    if (failed(read) || read.arguments().isEmpty()) co_return std::nullopt;
    const auto secret = qdbus_cast<Secret>(read.arguments().at(0));
    co_return QString::fromUtf8(secret.value);
}

QCoro::Task<bool> SecretService::store(QString label, Attributes attributes, QString secret) {
    QDBusPendingCall aliasing = bus_.asyncCall(
        call(servicePath, serviceInterface, "ReadAlias", {QStringLiteral("default")}), timeoutMs);
    const QDBusMessage alias = co_await aliasing;
    if (failed(alias) || alias.arguments().isEmpty()) co_return false;
    const QString collection = qdbus_cast<QDBusObjectPath>(alias.arguments().at(0)).path();
    if (collection.isEmpty() || collection == QLatin1String("/")) co_return false;
    const auto session = co_await openSession();
    if (!session) co_return false;

    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"), label},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)}};
    const Secret value{QDBusObjectPath(*session), {}, secret.toUtf8(), QStringLiteral("text/plain")};
    QDBusPendingCall creating = bus_.asyncCall(
        call(collection, collectionInterface, "CreateItem", {properties, QVariant::fromValue(value), true}),
        timeoutMs);
    const QDBusMessage created = co_await creating;
    // A prompt means the collection is locked: nothing was stored, and nobody is asked.
    co_return !failed(created) && created.arguments().size() >= 2 && noPrompt(created.arguments().at(1));
}

QCoro::Task<> SecretService::remove(Attributes attributes) {
    QDBusPendingCall searching = bus_.asyncCall(
        call(servicePath, serviceInterface, "SearchItems", {QVariant::fromValue(attributes)}), timeoutMs);
    const QDBusMessage found = co_await searching;
    for (const auto& item : unlockedItems(found)) {
        QDBusPendingCall deleting = bus_.asyncCall(call(item.path(), itemInterface, "Delete", {}), timeoutMs);
        co_await deleting;
    }
}

} // namespace sorvane::platform
