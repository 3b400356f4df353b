/*
 * Keeps the platform's key grabs in step with what the settings ask for. registerShortcuts() fills
 * wanted_, apply() takes each action through set(), and set() files it under held_ or failed_ by
 * the grabber's answer; a refusal that comes later moves it from held_ to failed_. Presses go from
 * the grabber's handlers through run() to onAction, and a paste can wait in waitingForRelease_ on
 * the way.
 */
#include "app/shortcuts/GlobalShortcuts.h"

#include "platform/Log.h"

#include <QMetaObject>
#include <QPointer>

namespace sorvane::app {

GlobalShortcuts::GlobalShortcuts(std::unique_ptr<platform::ShortcutGrabber> grabber, QObject* parent)
    : QObject(parent), grabber_(std::move(grabber)) {
    grabber_->setPressHandler([this](Action action) {
        // Pasting sends keys to the window in front, which a keyboard still held for the shortcut would
        // take back to this program: it waits until the shortcut's key is up.
        if (action == Action::pasteLast && grabber_->holdsKeyboardUntilReleased()) {
            waitingForRelease_.insert(action);
            return;
        }
        run(action);
    });
    grabber_->setReleaseHandler([this](Action action) {
        // erase() tells whether the action was waiting, so letting go of a shortcut that already
        // ran on its press does not run it again.
        if (waitingForRelease_.erase(action)) run(action);
    });
    // A backend that answers later (the portal) refuses here; only what is still held counts.
    grabber_->setRefusalHandler([this](Action action, const std::string& status) {
        const auto entry = wanted(action);
        if (!held_.count(action) || !entry) return;
        held_.erase(action);
        logRefusal(*entry, status);
        if (failed_.insert(action).second) emit failedChanged();
    });
}

void GlobalShortcuts::run(Action action) {
    // onAction is looked up when the queued call runs, so a press is dropped if no handler is set
    // or the object is gone by then.
    QPointer<GlobalShortcuts> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, action] {
            if (self && self->onAction) self->onAction(action);
        },
        Qt::QueuedConnection);
}

GlobalShortcuts::~GlobalShortcuts() {
    // The handlers capture this, so they are cleared before the grabs are released and the members
    // go away.
    grabber_->setPressHandler({});
    grabber_->setRefusalHandler({});
    grabber_->setReleaseHandler({});
    for (Action action : held_)
        grabber_->release(action);
}

void GlobalShortcuts::registerShortcuts(core::GlobalShortcut toggle, core::GlobalShortcut paste,
                                        const std::optional<core::RecordedShortcut>& correct) {
    // Starting empty makes an action that is now off lose its old entry, so that apply() releases
    // its grab.
    wanted_.clear();
    if (const auto c = core::GlobalShortcuts::combination(toggle))
        wanted_[Action::toggleDictation] = {*c, core::GlobalShortcuts::symbol(toggle)};
    if (const auto c = core::GlobalShortcuts::combination(paste))
        wanted_[Action::pasteLast] = {*c, core::GlobalShortcuts::symbol(paste)};
    if (correct) wanted_[Action::correctLast] = {correct->combination(), correct->symbol()};
    apply();
}

void GlobalShortcuts::apply() {
    for (Action action : core::GlobalShortcuts::allActions)
        set(action, paused_ ? std::nullopt : wanted(action));
}

void GlobalShortcuts::setPaused(bool paused) {
    if (paused == paused_) return;
    // Set before apply(), which reads it to choose between nothing and the wanted entries.
    paused_ = paused;
    apply();
    emit pausedChanged();
}

std::optional<GlobalShortcuts::Wanted> GlobalShortcuts::wanted(Action action) const {
    const auto it = wanted_.find(action);
    if (it == wanted_.end()) return std::nullopt;
    return it->second;
}

void GlobalShortcuts::set(Action action, const std::optional<Wanted>& entry) {
    const bool wasFailed = failed_.count(action) > 0;
    if (held_.erase(action)) grabber_->release(action);
    // Pausing keeps the failure marks, so their text stays while a new combination is recorded;
    // resuming clears them and tries each grab again.
    if (!paused_) failed_.erase(action);
    if (entry) {
        if (const auto refused = grabber_->grab(action, entry->combination)) {
            logRefusal(*entry, *refused);
            failed_.insert(action);
        } else {
            held_.insert(action);
        }
    }
    // Compares before with after, so an action that fails once more emits nothing.
    if (wasFailed != (failed_.count(action) > 0)) emit failedChanged();
}

void GlobalShortcuts::logRefusal(const Wanted& entry, const std::string& status) {
    platform::systemLog(QStringLiteral("Sorvane: could not register %1 (%2)")
                            .arg(QString::fromStdString(entry.symbol), QString::fromStdString(status)));
}

QStringList GlobalShortcuts::failedNames() const {
    QStringList names;
    for (Action action : failed_) {
        const std::string_view name = core::GlobalShortcuts::name(action);
        names.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    return names;
}

QString GlobalShortcuts::failureText(int raw) const {
    const auto action = core::GlobalShortcuts::fromRawValue(std::uint32_t(raw));
    if (!action || !failed_.count(*action)) return {};
    const auto entry = wanted(*action);
    if (!entry) return {};
    const QString symbol = QString::fromStdString(entry->symbol);
    return *action == Action::correctLast
               ? symbol + QStringLiteral(" is taken by another app — record another")
               : symbol + QStringLiteral(" is taken by another app — pick another");
}

} // namespace sorvane::app
