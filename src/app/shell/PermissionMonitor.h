#pragma once
// The permissions as the running application follows them: read again every 1.5 s (and when asked), the
// dictation key monitor started while accessibility is granted and stopped when it goes, and whether the
// application needs the user's attention (no dictation key, no microphone, or a speech model in error).
// Losing accessibility after onboarding sends the user back to its setup step: the monitor resets the
// step and announces setupNeeded.
//
// Main thread only.

#include "app/dictation/DictationKeyMonitor.h"
#include "app/shell/Permissions.h"
#include "app/speech/SpeechService.h"
#include "app/stores/AppSettings.h"
#include "core/permissions/Permission.h"

#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <chrono>

namespace sorvane::app {

class PermissionMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dictationKeyActive READ dictationKeyActive NOTIFY dictationKeyActiveChanged)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY needsAttentionChanged)
    // "microphone", "accessibility", "inputMonitoring" → "granted", "denied", "notDetermined".
    Q_PROPERTY(QVariantMap permissions READ permissionMap NOTIFY permissionsChanged)

public:
    static constexpr std::chrono::milliseconds interval{1500};

    // Everything must outlive the monitor.
    PermissionMonitor(Permissions& permissions, DictationKeyMonitor& keyMonitor, AppSettings& settings,
                      SpeechService& speech, QObject* parent = nullptr);

    // Reads the permissions now, then every interval.
    void start();
    // Reads the permissions again, and starts or stops the dictation key monitor.
    void refresh();

    bool dictationKeyActive() const { return keyActive_; }
    bool needsAttention() const;
    bool accessibilityGranted() const { return granted(core::Permission::accessibility); }
    const core::PermissionMap& permissions() const { return permissions_; }
    QVariantMap permissionMap() const;

signals:
    void dictationKeyActiveChanged();
    void needsAttentionChanged();
    void permissionsChanged();
    // Accessibility went away after onboarding: onboarding's setup step is to be shown.
    void setupNeeded();

private:
    bool granted(core::Permission permission) const;
    void setKeyActive(bool active);

    Permissions& requests_;
    DictationKeyMonitor& keyMonitor_;
    AppSettings& settings_;
    SpeechService& speech_;
    core::PermissionMap permissions_;
    bool keyActive_ = false;
    QTimer timer_;
};

} // namespace sorvane::app
