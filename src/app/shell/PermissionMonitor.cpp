/*
 * Turns polled permission states into signals and into a running or stopped key monitor. The timer
 * and outside callers share refresh(), which stores and announces a changed map, then brings the
 * key monitor in line with accessibility. setKeyActive() stores the flag before it signals, so
 * listeners read the new value.
 */
#include "app/shell/PermissionMonitor.h"

namespace sorvane::app {

PermissionMonitor::PermissionMonitor(Permissions& permissions, DictationKeyMonitor& keyMonitor,
                                     AppSettings& settings, SpeechService& speech, QObject* parent)
    : QObject(parent), requests_(permissions), keyMonitor_(keyMonitor), settings_(settings), speech_(speech) {
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &PermissionMonitor::refresh);
}

// Reads at once because the timer first fires only after a full interval.
void PermissionMonitor::start() {
    refresh();
    timer_.start();
}

// A permission missing from the map counts as not granted, which is the case for all of them
// before the first refresh.
bool PermissionMonitor::granted(core::Permission permission) const {
    const auto it = permissions_.find(permission);
    return it != permissions_.end() && it->second == core::PermissionState::granted;
}

bool PermissionMonitor::needsAttention() const {
    if (!keyActive_ || !granted(core::Permission::microphone)) return true;
    return speech_.modelStatus().state == ipc::ModelStatus::State::error;
}

QVariantMap PermissionMonitor::permissionMap() const {
    QVariantMap map;
    for (const auto& [permission, state] : permissions_)
        map.insert(QString::fromUtf8(core::Permissions::rawValue(permission).data()),
                   QString::fromUtf8(core::Permissions::rawValue(state).data()));
    return map;
}

void PermissionMonitor::refresh() {
    const core::PermissionMap now = requests_.states();
    if (now != permissions_) {
        permissions_ = now;
        emit permissionsChanged();
        emit needsAttentionChanged();
    }

    if (accessibilityGranted()) {
        // While the monitor is not running, each refresh tries again with the key now in the
        // settings.
        if (!keyActive_) {
            keyMonitor_.setKey(settings_.dictationKey());
            if (!keyMonitor_.isRunning()) keyMonitor_.start();
            setKeyActive(keyMonitor_.isRunning());
        }
        return;
    }
    // Keeps onboarding from being reset when the key was never active.
    if (!keyActive_) return;
    keyMonitor_.stop();
    setKeyActive(false);
    // Losing accessibility sends the user back to the setup step.
    if (settings_.onboardingDone()) {
        // Both settings are stored before setupNeeded goes out, so a listener finds step 1 and
        // onboarding not done.
        settings_.setOnboardingStep(1);
        settings_.setOnboardingDone(false);
        emit setupNeeded();
    }
}

void PermissionMonitor::setKeyActive(bool active) {
    if (keyActive_ == active) return;
    keyActive_ = active;
    emit dictationKeyActiveChanged();
    emit needsAttentionChanged();
}

} // namespace sorvane::app
