/*
 * Keeps the portal's bound shortcuts in step with the wanted set, and reports presses and refusals
 * by action. grab() and release() just edit wanted_ and schedule a bind; bind() then closes the
 * old session, opens another and binds the whole set in it. One bind() runs at a time, and a
 * request made meanwhile makes it start over with the newer set. Activations are matched by
 * session path and shortcut id.
 */
#include "platform/portal/PortalShortcutGrabber.h"

#include "platform/KeyTable.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QTimer>
#include <coroutine>
#include <optional>
#include <qcoro/qcorodbuspendingcall.h>
#include <set>
#include <utility>

namespace sorvane::platform {

// Writes the id and then the properties as one D-Bus structure. The reading operator must keep the
// same order, or the fields would be taken for each other.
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
    // Qt D-Bus can marshal a custom type inside a QVariant only once it is registered, so the
    // constructor does this before a bind can run.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcutList>();
}

bool offersGlobalShortcuts(const QDBusConnection& bus, int timeoutMs) {
    return offers(bus, globalShortcuts, timeoutMs);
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

} // namespace

PortalShortcutGrabber::PortalShortcutGrabber(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(bus), requests_(bus) {
    Portal::registerTypes();
    bus_.connect(Portal::service, Portal::path, Portal::globalShortcuts, QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

PortalShortcutGrabber::~PortalShortcutGrabber() {
    // The requests still waiting for the portal end when requests_ goes; bind() sees destroyed_ and stops.
    *destroyed_ = true;
    closeSession();
}

std::optional<std::string> PortalShortcutGrabber::grab(Action action,
                                                       const core::KeyCombination& combination) {
    // A second grab of the same action replaces its combination. The empty result says nothing
    // about the portal's decision, which comes later through reportRefused().
    wanted_[action] = combination;
    scheduleBind();
    return std::nullopt;
}

void PortalShortcutGrabber::release(Action action) {
    // Releasing an action that was not grabbed leaves the current session alone.
    if (wanted_.erase(action)) scheduleBind();
}

void PortalShortcutGrabber::scheduleBind() {
    // The three actions usually change together: one bind for all of them.
    if (bindScheduled_) return;
    bindScheduled_ = true;
    // A zero timer fires once control is back in the event loop, so three grabs in a row lead to
    // one bind with all three in wanted_. With this object as its context, it does not fire after
    // destruction.
    QTimer::singleShot(0, this, [this] {
        bindScheduled_ = false;
        bind();
    });
}

void PortalShortcutGrabber::closeSession() {
    requests_.closeSession(session_);
    // The empty path also makes onActivated() ignore late signals of the closed session.
    session_.clear();
}

QCoro::Task<> PortalShortcutGrabber::bind() {
    // A bind is suspended in one of its awaits. It reads this flag when it resumes and runs
    // another pass, so two sessions are not negotiated side by side.
    if (binding_) {
        bindAgain_ = true;
        co_return;
    }
    binding_ = true;
    const auto destroyed = destroyed_;
    do {
        bindAgain_ = false;
        closeSession();
        // wanted_ can change during the awaits and inside the report callbacks, so the pass works
        // on its own copy.
        const auto wanted = wanted_;
        if (wanted.empty()) break;

        const QVariantMap sessionOptions{{QStringLiteral("session_handle_token"), requests_.token()}};
        auto creating =
            requests_.call(Portal::globalShortcuts, QStringLiteral("CreateSession"), {}, sessionOptions);
        const auto created = co_await creating;
        if (*destroyed) co_return;
        // In a do-while loop, continue jumps to the condition, which is true here: the pass is
        // dropped unreported and the next one begins with the newer set.
        if (bindAgain_) continue;
        std::string refusal;
        PortalShortcutList bound;
        if (created.first != 0) {
            refusal = "no portal session: " + Portal::reason(created);
        } else {
            session_ = Portal::pathOf(created.second.value(QStringLiteral("session_handle")));
            PortalShortcutList shortcuts;
            for (const auto& [action, combination] : wanted) {
                QVariantMap properties{{QStringLiteral("description"), description(action)}};
                // A combination without a trigger text is still offered to the portal, just
                // without a preferred key.
                if (const auto trigger = KeyTable::trigger(combination))
                    properties.insert(QStringLiteral("preferred_trigger"), QString::fromStdString(*trigger));
                shortcuts.append({shortcutId(action), properties});
            }
            const QList<QVariant> arguments{QVariant::fromValue(QDBusObjectPath(session_)),
                                            QVariant::fromValue(shortcuts), QString()};
            auto binding =
                requests_.call(Portal::globalShortcuts, QStringLiteral("BindShortcuts"), arguments, {});
            const auto answer = co_await binding;
            if (*destroyed) co_return;
            if (bindAgain_) continue;
            if (answer.first != 0) {
                refusal = "portal refused: " + Portal::reason(answer);
            } else {
                const QVariant list = answer.second.value(QStringLiteral("shortcuts"));
                // A nested D-Bus value usually arrives still marshalled and has to be read out by
                // the operator above; otherwise the variant holds the list itself.
                if (list.canConvert<QDBusArgument>())
                    list.value<QDBusArgument>() >> bound;
                else
                    bound = list.value<PortalShortcutList>();
                // Set on success too, since the portal may bind just some of the shortcuts. If
                // toggleDictation and pasteLast were wanted and one id comes back, the other
                // action is reported with this text.
                refusal = "not bound by the portal";
            }
        }
        std::set<QString> boundIds;
        for (const PortalShortcut& s : bound)
            boundIds.insert(s.id);
        for (const auto& [action, combination] : wanted) {
            // After a failed call the list of bound ids is empty, so each wanted action is
            // reported with the reason of that failure.
            if (boundIds.count(shortcutId(action))) continue;
            reportRefused(action, refusal);
            // The report runs foreign code that may delete this object, so the flag is tested
            // before the next round.
            if (*destroyed) co_return;
        }
    } while (bindAgain_);
    binding_ = false;
    // Also emitted when nothing was wanted and the old session was merely closed, but not when the
    // object was destroyed midway.
    emit bindFinished();
}

void PortalShortcutGrabber::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                        const QVariantMap&) {
    // Signals of another session are dropped, as are those that come while no session is open.
    if (session_.isEmpty() || session.path() != session_) return;
    for (Action action : core::GlobalShortcuts::allActions) {
        // An action released a moment ago may still be bound until the scheduled bind runs; the
        // lookup in wanted_ keeps its presses from being reported.
        if (shortcutId(action) == id && wanted_.count(action)) {
            reportPressed(action);
            return;
        }
    }
}

} // namespace sorvane::platform
