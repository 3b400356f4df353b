#pragma once
// The roles of the software-update machinery as the update controller drives it: the updater (check,
// download, verify, install, relaunch) and its user driver, through which the updater reports what
// happens and asks whether to go on. The controller is the only driver; the updater shows nothing itself.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QUrl;

namespace sorvane::app {

class UpdaterError {
public:
    enum class Kind {
        noUpdate,  // the cycle found nothing newer (not a fault)
        start,     // the updater cannot run here
        network,   // the feed or the package could not be fetched
        feed,      // the feed is malformed or its entry for the update is incomplete
        download,  // the package arrived with another length than the feed gives
        signature, // the package's signature does not verify
        package,   // the package is damaged or holds another version, edition or architecture
        disk,      // the package could not be written (a full disk)
        install,   // the new version could not be put in place or started
    };
    UpdaterError(Kind kind, QString description) : kind_(kind), description_(std::move(description)) {}

    Kind kind() const { return kind_; }
    const QString& description() const { return description_; }

private:
    Kind kind_;
    QString description_;
};

// What the driver answers when asked whether to go on.
enum class UpdateChoice { install, dismiss };

// Answers one question of the updater. Calling it more than once, or after the updater is gone, does
// nothing.
using UpdateReply = std::function<void(UpdateChoice)>;

struct FoundUpdate {
    QString version;
    QString releaseNotes;         // HTML; empty when the feed gives none
    bool informationOnly = false; // an announcement without a package
};

class UpdaterDriver {
public:
    virtual ~UpdaterDriver() = default;

    // A check the user asked for has begun.
    virtual void userInitiatedCheckStarted() = 0;
    // The feed names a newer version; install downloads it, dismiss ends the cycle.
    virtual void updateFound(const FoundUpdate& update, bool userInitiated, UpdateReply reply) = 0;
    // Bytes of the package received so far and its full length.
    virtual void downloadProgressed(qint64 received, qint64 total) = 0;
    virtual void noUpdateFound() = 0;
    virtual void updaterError(const UpdaterError& error) = 0;
    // The package is downloaded, verified and unpacked; install puts it in place and relaunches.
    virtual void readyToInstallAndRelaunch(UpdateReply reply) = 0;
    // The cycle ended without installing.
    virtual void installationDismissed() = 0;
    // The feed to read instead of the built-in one.
    virtual std::optional<QUrl> feedUrl() const = 0;
    // Every cycle ends here, with the error that ended it (noUpdate when nothing was newer).
    virtual void cycleFinished(const std::optional<UpdaterError>& error) = 0;
};

class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;
    // Prepares the updater; the error says why it cannot run (for example a system installation).
    virtual std::optional<UpdaterError> start() = 0;
    // False while a cycle is under way or an update waits to be installed.
    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdatesInBackground() = 0;
    virtual void checkForUpdates() = 0;
};

// Makes the updater for a driver (the update controller, which outlives it).
using UpdaterFactory = std::function<std::unique_ptr<SoftwareUpdater>(UpdaterDriver&)>;

} // namespace sorvane::app
