#pragma once
// Keeps the standard edition current: checks the release feed in the background (when the user's
// automatic-updates setting is on) and when asked, has a found update downloaded at once, and installs
// it only at a quiet moment (no window open, no dictation, the user idle long enough) or when the user
// chooses "Restart to Update". It is the updater's only driver and publishes where the cycle stands for
// the menu, the About page and the status file.

#include "app/update/SoftwareUpdater.h"
#include "core/about/Edition.h"
#include "core/update/UpdatePresentation.h"
#include "platform/IdleTime.h"

#include <QJsonObject>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace sorvane::app {

class UpdateController : public QObject, private UpdaterDriver {
    Q_OBJECT
    Q_PROPERTY(QString state READ stateText NOTIFY changed)
    Q_PROPERTY(QString lastCheck READ lastCheckText NOTIFY changed)
    Q_PROPERTY(QStringList pendingChanges READ pendingChanges NOTIFY changed)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString edition READ editionText CONSTANT)
    Q_PROPERTY(QVariantMap presentation READ presentationMap NOTIFY changed)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY changed)
    Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)

public:
    // Whether one of the application's windows is visible, and whether a dictation is starting,
    // listening or transcribing.
    struct Busy {
        bool windowOpen = false;
        bool dictating = false;
    };

    struct Inputs {
        core::Edition edition = core::Edition::standard;
        QString currentVersion;
        bool automaticUpdates =
            true; // the setting's value now; later values come through setAutomaticUpdates
        std::function<Busy()> isBusy;
        std::shared_ptr<platform::IdleTime> idleTime;
        UpdaterFactory makeUpdater;
        // SORVANE_UPDATE_FEED, SORVANE_UPDATE_INTERVAL, SORVANE_QUIET_IDLE_SECONDS, SORVANE_STATUS_FILE.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    };

    static constexpr double defaultInterval = 21600;

    explicit UpdateController(Inputs inputs, QObject* parent = nullptr);
    ~UpdateController() override;

    // Called once at launch: makes and starts the updater (standard edition only, and not in a scripted
    // run without its own feed) and schedules the background checks.
    void start();
    // The user's "Check for Updates…": only while the presentation offers a check.
    Q_INVOKABLE void checkNow();
    // The user's "Restart to Update" (and the "restart-to-update" test command): installs the ready
    // update and relaunches; nothing without one.
    Q_INVOKABLE void restartToUpdate();
    // Every change of the automatic-updates setting.
    void setAutomaticUpdates(bool on);

    const core::UpdateState& state() const { return state_; }
    core::LastCheck lastCheck() const { return lastCheck_; }
    const QStringList& pendingChanges() const { return pendingChanges_; }
    const QString& currentVersion() const { return inputs_.currentVersion; }
    core::Edition edition() const { return inputs_.edition; }
    core::UpdatePresentation presentation() const;
    // Share of the package downloaded, 0 to 1.
    double downloadProgress() const { return downloadProgress_; }
    // Why this copy does not update itself (a system installation, say); empty when it does or has not
    // started.
    const QString& unavailableReason() const { return unavailableReason_; }
    // What went wrong in the last failed check, download or installation; empty after a good one.
    const QString& lastError() const { return lastError_; }
    bool hasReadyUpdate() const { return static_cast<bool>(readyReply_); }

    // Seconds between background checks, and idle seconds that make a quiet moment.
    double checkInterval() const { return interval_; }
    double quietThreshold() const { return threshold_; }

    // The status file's update keys: "appVersion", "edition", "updateState", "updateMenu",
    // "updateVersionRow", "updateDot", "updatePendingChanges".
    QJsonObject statusFields() const;

    QString stateText() const;
    QString lastCheckText() const;
    QString editionText() const;
    QVariantMap presentationMap() const;

signals:
    void changed();

private:
    // UpdaterDriver
    void userInitiatedCheckStarted() override;
    void updateFound(const FoundUpdate& update, bool userInitiated, UpdateReply reply) override;
    void downloadProgressed(qint64 received, qint64 total) override;
    void noUpdateFound() override;
    void updaterError(const UpdaterError& error) override;
    void readyToInstallAndRelaunch(UpdateReply reply) override;
    void installationDismissed() override;
    std::optional<QUrl> feedUrl() const override;
    void cycleFinished(const std::optional<UpdaterError>& error) override;

    void reschedule(bool automatic);
    void backgroundCheck();
    void showTransient(const core::UpdateState& state);
    void setState(const core::UpdateState& state);
    void setLastCheck(core::LastCheck lastCheck);
    void watchForQuietMoment();
    void quietTick();
    void answerInstall();

    Inputs inputs_;
    core::UpdateState state_ = core::UpdateState::idle();
    core::LastCheck lastCheck_ = core::LastCheck::none;
    QStringList pendingChanges_;
    double downloadProgress_ = 0;
    QString unavailableReason_;
    QString lastError_;
    bool automatic_;
    double interval_;
    double threshold_;
    std::unique_ptr<SoftwareUpdater> updater_;
    UpdateReply readyReply_;
    QTimer checkTimer_;
    QTimer quietTimer_;
    QTimer resetTimer_;
    core::UpdateState resetTarget_ = core::UpdateState::idle();
    bool manual_ = false;
};

} // namespace sorvane::app
