/*
 * Negotiates a portal session in one coroutine, then turns chords and text into key press and
 * release messages on it. start() runs CreateSession, SelectDevices and Start in that order, each
 * needing the one before, and a refusal ends it through setState(). paste() and type() send
 * nothing unless the state is started. The destructor and the coroutine share the flag behind
 * destroyed_, because an awaited step can resume during or after destruction.
 */
#include "platform/portal/PortalKeys.h"

#include "platform/KeyTable.h"
#include "platform/Log.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <vector>

namespace sorvane::platform {

PortalKeys::PortalKeys(QDBusConnection bus, TokenStore tokens, QObject* parent)
    : QObject(parent), requests_(std::move(bus)), tokens_(std::move(tokens)) {
    start();
}

PortalKeys::~PortalKeys() {
    // The requests still waiting end when requests_ goes; start() sees destroyed_ and stops.
    *destroyed_ = true;
    // This has to happen here, while the bus and the session path still exist. An empty path sends
    // nothing.
    requests_.closeSession(session_);
}

void PortalKeys::setState(State state, std::string problem) {
    // The text is replaced even when the state stays the same, while the log and the signal need a
    // real change. Reaching started clears it through the default argument.
    problem_ = std::move(problem);
    if (state == state_) return;
    state_ = state;
    if (state_ == State::refused || state_ == State::closed)
        systemLog(QStringLiteral("Sorvane: no keys through the desktop portal (%1)")
                      .arg(QString::fromStdString(problem_)));
    emit stateChanged();
}

QCoro::Task<> PortalKeys::start() {
    // The coroutine holds its own copy of the shared pointer, so the flag stays readable once the
    // object is gone. It is tested after each co_await, before a member is touched.
    const auto destroyed = destroyed_;
    auto creating = requests_.call(Portal::remoteDesktop, QStringLiteral("CreateSession"), {},
                                   {{QStringLiteral("session_handle_token"), requests_.token()}});
    const Portal::Answer created = co_await creating;
    if (*destroyed) co_return;
    if (created.first != 0) {
        setState(State::refused, "no portal session: " + Portal::reason(created));
        co_return;
    }
    session_ = Portal::pathOf(created.second.value(QStringLiteral("session_handle")));
    requests_.bus().connect(Portal::service, session_, Portal::session, QStringLiteral("Closed"), this,
                            SLOT(onSessionClosed()));
    const QVariant session = QVariant::fromValue(QDBusObjectPath(session_));

    QVariantMap select{{QStringLiteral("types"), keyboardDevice},
                       {QStringLiteral("persist_mode"), persistUntilRevoked}};
    QString stored;
    if (tokens_.load) {
        auto loading = tokens_.load();
        stored = co_await loading;
        if (*destroyed) co_return;
    }
    if (!stored.isEmpty()) select.insert(QStringLiteral("restore_token"), stored);
    auto selecting =
        requests_.call(Portal::remoteDesktop, QStringLiteral("SelectDevices"), {session}, select);
    const Portal::Answer selected = co_await selecting;
    if (*destroyed) co_return;
    if (selected.first != 0) {
        setState(State::refused, "keyboard not granted: " + Portal::reason(selected));
        co_return;
    }

    // The desktop asks the user here unless the restore token stands for an earlier yes.
    auto starting = requests_.call(Portal::remoteDesktop, QStringLiteral("Start"), {session, QString()}, {});
    const Portal::Answer started = co_await starting;
    if (*destroyed) co_return;
    if (started.first != 0) {
        // A token the desktop no longer honours is of no more use.
        if (!stored.isEmpty() && tokens_.save) tokens_.save({});
        setState(State::refused, "not allowed: " + Portal::reason(started));
        co_return;
    }
    // The answer is a bit mask: 3 & 1 gives 1 and passes, 2 & 1 gives 0 and is refused. A missing
    // entry reads as 0 and is refused too.
    if (!(started.second.value(QStringLiteral("devices")).toUInt() & keyboardDevice)) {
        setState(State::refused, "the keyboard was not granted");
        co_return;
    }
    // Each token is good for one restore: the newest one is kept.
    const QString token = started.second.value(QStringLiteral("restore_token")).toString();
    // An answer without a token leaves the stored one in place.
    if (!token.isEmpty() && tokens_.save) tokens_.save(token);
    setState(State::started);
}

void PortalKeys::onSessionClosed() {
    // With the path cleared, the destructor does not try to close a session that has already
    // ended.
    session_.clear();
    setState(State::closed, "the desktop closed the session");
}

void PortalKeys::sendKeysym(std::uint32_t keysym, bool pressed) {
    // Calls on one connection arrive in order; none needs its reply awaited.
    QDBusMessage call = QDBusMessage::createMethodCall(Portal::service, Portal::path, Portal::remoteDesktop,
                                                       QStringLiteral("NotifyKeyboardKeysym"));
    // The casts fix the D-Bus types: the portal takes the keysym as a signed and the key state as
    // an unsigned 32-bit integer, and other types would not match the method's signature.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap() << int(keysym)
         << uint(pressed ? 1 : 0);
    requests_.bus().send(call);
}

bool PortalKeys::paste(PasteChord chord) {
    if (!canSend()) return false;
    const auto keys = KeyTable::chordKeysyms(chord);
    for (const std::uint32_t key : keys)
        sendKeysym(key, true);
    // Keys go up in the reverse of the order they went down: keysyms A and B give A down, B down,
    // B up, A up, so the first key is held around the rest.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        sendKeysym(*it, false);
    return true;
}

bool PortalKeys::type(const QString& text) {
    if (!canSend()) return false;
    // The whole text is translated before the first key is sent, so a text that has no translation
    // returns false and leaves nothing half typed.
    const auto syms = KeyTable::typedKeysyms(text);
    if (!syms) return false;
    for (const std::uint32_t sym : *syms) {
        sendKeysym(sym, true);
        sendKeysym(sym, false);
    }
    return true;
}

} // namespace sorvane::platform
