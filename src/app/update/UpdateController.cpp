/*
 * Runs the updater through its cycles and turns its callbacks into one state that listeners follow
 * through changed(). Timers or the user begin a check, a found update is accepted at once, and the
 * final reply is held in readyReply_ until quietTick or restartToUpdate answers it. Checks do
 * nothing until start() has stored a working updater. Outcomes such as "up to date" show for four
 * seconds before the state returns to idle.
 */
#include "app/update/UpdateController.h"

#include "core/update/Changelog.h"
#include "core/update/QuietMoment.h"
#include "platform/Log.h"

#include <QJsonArray>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

namespace sorvane::app {

namespace {

// A number of seconds from the environment; the fallback when it is absent, does not parse or is out of
// range.
double secondsFrom(const QProcessEnvironment& env, const char* name, double fallback, bool zeroAllowed) {
    bool ok = false;
    const double value = env.value(QLatin1String(name)).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || (value == 0 && !zeroAllowed)) return fallback;
    return value;
}

// QTimer counts milliseconds in an int, so the value is capped at INT_MAX (about 24.8 days) before
// rounding; 21600 seconds gives 21600000.
std::chrono::milliseconds millis(double seconds) {
    return std::chrono::milliseconds(std::llround(std::min(seconds * 1000, double(INT_MAX))));
}

QString actionName(const std::optional<core::UpdatePresentation::Action>& action) {
    if (!action) return {};
    return *action == core::UpdatePresentation::Action::check ? QStringLiteral("check")
                                                              : QStringLiteral("restart");
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// The initialisers read inputs_, not the moved-from parameter, which relies on inputs_ being
// declared before the members set from it.
UpdateController::UpdateController(Inputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), automatic_(inputs_.automaticUpdates),
      interval_(secondsFrom(inputs_.environment, "SORVANE_UPDATE_INTERVAL", defaultInterval, false)),
      threshold_(secondsFrom(inputs_.environment, "SORVANE_QUIET_IDLE_SECONDS",
                             core::QuietMoment::defaultThreshold, true)) {
    connect(&checkTimer_, &QTimer::timeout, this, &UpdateController::backgroundCheck);
    connect(&quietTimer_, &QTimer::timeout, this, &UpdateController::quietTick);
    resetTimer_.setSingleShot(true);
    connect(&resetTimer_, &QTimer::timeout, this, [this] {
        // Resets only if the transient state is still showing; a check begun within the four
        // seconds keeps its own state.
        if (state_ == resetTarget_) setState(core::UpdateState::idle());
    });
}

UpdateController::~UpdateController() = default;

void UpdateController::start() {
    const auto& env = inputs_.environment;
    // A second call after a successful start does nothing. After a failed one updater_ is still
    // empty, so another call would try again.
    if (inputs_.edition != core::Edition::standard || updater_ || !inputs_.makeUpdater) return;
    if (env.contains("SORVANE_STATUS_FILE") && !env.contains("SORVANE_UPDATE_FEED")) return;
    auto updater = inputs_.makeUpdater(*this);
    // The updater stays local until it has started. On failure it is destroyed on return, and the
    // empty updater_ turns checkNow and the background checks into no-ops.
    if (const auto error = updater->start()) {
        platform::systemLog("Sorvane: updater didn't start: " + error->description());
        unavailableReason_ = error->description();
        emit changed();
        return;
    }
    updater_ = std::move(updater);
    reschedule(automatic_);
}

// Before start() the value is only remembered; start() then schedules by it.
void UpdateController::setAutomaticUpdates(bool on) {
    automatic_ = on;
    if (updater_) reschedule(on);
}

// With the default 21600 seconds the early check comes after min(2160, 60) = 60 seconds; with an
// interval of 100 it comes after 10.
void UpdateController::reschedule(bool automatic) {
    checkTimer_.stop();
    if (!automatic) return;
    checkTimer_.start(millis(interval_));
    // The first check comes sooner; it is not withdrawn by a later reschedule, it finds the setting then.
    QTimer::singleShot(millis(std::min(interval_ / 10, 60.0)), this, &UpdateController::backgroundCheck);
}

// A check that falls due during a download, a transient message or a waiting update is dropped,
// not queued; the next timer tick tries again.
void UpdateController::backgroundCheck() {
    if (automatic_ && updater_ && state_ == core::UpdateState::idle() && updater_->canCheckForUpdates())
        updater_->checkForUpdatesInBackground();
}

void UpdateController::checkNow() {
    if (!updater_) return;
    const auto p = presentation();
    const auto check = core::UpdatePresentation::Action::check;
    if (p.menuAction != check && p.versionAction != check) return;
    // Set before the call, since the updater may report back while still inside it. updaterError
    // uses the flag to decide whether the failure is shown.
    manual_ = true;
    updater_->checkForUpdates();
}

void UpdateController::restartToUpdate() {
    if (readyReply_) answerInstall();
}

// Needs a non-empty readyReply_, because calling an empty std::function throws; both callers test
// for it first.
void UpdateController::answerInstall() {
    // Cleared before it is called: a reply is answered once, by whichever path comes first.
    const UpdateReply reply = std::exchange(readyReply_, UpdateReply{});
    reply(UpdateChoice::install);
}

core::UpdatePresentation UpdateController::presentation() const {
    return core::UpdatePresentation(state_, inputs_.currentVersion.toStdString(), inputs_.edition,
                                    lastCheck_);
}

// Starting the timer again restarts it, so a second message gets its full four seconds.
void UpdateController::showTransient(const core::UpdateState& state) {
    manual_ = false;
    setState(state);
    resetTarget_ = state;
    resetTimer_.start(std::chrono::seconds(4));
}

void UpdateController::setState(const core::UpdateState& state) {
    if (state_ == state) return;
    state_ = state;
    // Each state other than downloading zeroes the progress, so the next download starts from 0.
    if (state_.kind() != core::UpdateState::Kind::downloading) downloadProgress_ = 0;
    emit changed();
}

void UpdateController::setLastCheck(core::LastCheck lastCheck) {
    if (lastCheck_ == lastCheck) return;
    lastCheck_ = lastCheck;
    emit changed();
}

void UpdateController::userInitiatedCheckStarted() {
    setState(core::UpdateState::checking());
}

void UpdateController::updateFound(const FoundUpdate& update, bool userInitiated, UpdateReply reply) {
    if (update.informationOnly) {
        // Dismissed before the message is shown: installationDismissed may run inside the reply
        // and turn checking into idle, which would wipe out a message set earlier.
        reply(UpdateChoice::dismiss);
        if (userInitiated) showTransient(core::UpdateState::upToDate());
        return;
    }
    // The setting may have been switched off while a background check was running.
    if (!userInitiated && !automatic_) {
        reply(UpdateChoice::dismiss);
        return;
    }
    pendingChanges_.clear();
    for (const auto& bullet : core::Changelog::bullets(update.releaseNotes.toStdString()))
        pendingChanges_.push_back(qs(bullet));
    lastError_.clear();
    // The state must be downloading before the reply is called, because readyToInstallAndRelaunch
    // moves to ready only from there.
    setState(core::UpdateState::downloading(update.version.toStdString()));
    // setState is silent when the state is unchanged, yet the pending changes or last error may
    // differ.
    emit changed();
    reply(UpdateChoice::install);
}

void UpdateController::downloadProgressed(qint64 received, qint64 total) {
    // Without a known length there is no share to compute. 30 of 120 bytes gives 0.25, and
    // receiving more than the total stays at 1.
    if (total <= 0) return;
    downloadProgress_ = std::clamp(double(received) / double(total), 0.0, 1.0);
    emit changed();
}

void UpdateController::noUpdateFound() {
    lastError_.clear();
    setLastCheck(core::LastCheck::upToDate);
    showTransient(core::UpdateState::upToDate());
}

void UpdateController::updaterError(const UpdaterError& error) {
    platform::systemLog("Sorvane: update failed: " + error.description());
    // Drops any waiting update, so neither a quiet moment nor the user can answer a reply from the
    // failed cycle.
    readyReply_ = {};
    quietTimer_.stop();
    lastError_ = error.description();
    setLastCheck(core::LastCheck::failed);
    // manual_ stays set through the download, so a failure there is also shown if the user began
    // the check. A background failure goes straight to idle and leaves only the last error and
    // last check result.
    if (state_ == core::UpdateState::checking() || manual_)
        showTransient(core::UpdateState::failed());
    else
        setState(core::UpdateState::idle());
    emit changed();
}

void UpdateController::readyToInstallAndRelaunch(UpdateReply reply) {
    // Held rather than answered; from here hasReadyUpdate() is true and the quiet timer runs.
    readyReply_ = std::move(reply);
    manual_ = false;
    if (state_.kind() == core::UpdateState::Kind::downloading)
        setState(core::UpdateState::ready(state_.version()));
    watchForQuietMoment();
}

void UpdateController::installationDismissed() {
    const auto kind = state_.kind();
    // Only unfinished stages fall back to idle; a transient message or a ready update is left
    // alone.
    if (!readyReply_ &&
        (kind == core::UpdateState::Kind::downloading || kind == core::UpdateState::Kind::checking))
        setState(core::UpdateState::idle());
}

std::optional<QUrl> UpdateController::feedUrl() const {
    const auto& env = inputs_.environment;
    if (!env.contains("SORVANE_UPDATE_FEED")) return std::nullopt;
    // fromUserInput also takes an absolute file path or a bare host name.
    return QUrl::fromUserInput(env.value("SORVANE_UPDATE_FEED"));
}

void UpdateController::cycleFinished(const std::optional<UpdaterError>& error) {
    if (!error) return;
    setLastCheck(error->kind() == UpdaterError::Kind::noUpdate ? core::LastCheck::upToDate
                                                               : core::LastCheck::failed);
}

void UpdateController::watchForQuietMoment() {
    // Polls at half the threshold, kept between 1 and 30 seconds: a threshold of 20 polls every 10
    // seconds, 0 every second, 300 every 30.
    quietTimer_.start(millis(std::min(std::max(threshold_ * 0.5, 1.0), 30.0)));
}

void UpdateController::quietTick() {
    if (!readyReply_) {
        quietTimer_.stop();
        return;
    }
    const Busy busy = inputs_.isBusy ? inputs_.isBusy() : Busy{};
    // An unknown idle time counts as 0 seconds, as if the user had just typed; a missing isBusy
    // counts as not busy.
    const double idle = inputs_.idleTime ? inputs_.idleTime->secondsSinceLastInput().value_or(0) : 0;
    if (!core::QuietMoment::isQuiet(busy.windowOpen, busy.dictating, idle, threshold_)) return;
    // Stopped first, since the reply may begin the installation and relaunch.
    quietTimer_.stop();
    answerInstall();
}

QString UpdateController::stateText() const {
    return qs(state_.description());
}

QString UpdateController::lastCheckText() const {
    switch (lastCheck_) {
    case core::LastCheck::upToDate:
        return QStringLiteral("upToDate");
    case core::LastCheck::failed:
        return QStringLiteral("failed");
    // Listed without a default, so compilers can warn when a new enumerator is not handled.
    case core::LastCheck::none:
        break;
    }
    return QStringLiteral("none");
}

QString UpdateController::editionText() const {
    return qs(std::string(core::Editions::rawValue(inputs_.edition)));
}

QVariantMap UpdateController::presentationMap() const {
    const auto p = presentation();
    return {{"menuTitle", qs(p.menuTitle)},
            {"menuAction", actionName(p.menuAction)},
            {"versionRow", qs(p.versionRow)},
            {"versionAction", actionName(p.versionAction)},
            {"showsDot", p.showsDot},
            {"showsUpdateRows", p.showsUpdateRows},
            {"whatsNewVersion", qs(p.whatsNewVersion)}};
}

// All presentation keys come from one snapshot and so agree with each other. The pending changes
// are replaced only when the next update is accepted, so they outlast a failed download.
QJsonObject UpdateController::statusFields() const {
    const auto p = presentation();
    return {{"appVersion", inputs_.currentVersion},
            {"edition", editionText()},
            {"updateState", stateText()},
            {"updateMenu", qs(p.menuTitle)},
            {"updateVersionRow", qs(p.versionRow)},
            {"updateDot", p.showsDot},
            {"updatePendingChanges", pendingChanges_.join(QStringLiteral(" | "))}};
}

} // namespace sorvane::app
