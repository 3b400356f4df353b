#pragma once
// The updater: reads the release feed over HTTP(S), downloads the newest package with progress, checks
// its Ed25519 signature against the public key built into the application, unpacks it beside the
// installed version, and on the driver's word switches the installation to it and relaunches. Nothing
// from a package is written to the installation, let alone run, before its signature has verified.

#include "app/update/ReleaseFeed.h"
#include "app/update/SoftwareUpdater.h"
#include "core/about/Edition.h"
#include "core/update/AppInstallation.h"
#include "platform/Relauncher.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <sys/types.h>
#include <unistd.h>

namespace sorvane::app {

class FeedUpdater : public QObject, public SoftwareUpdater {
    Q_OBJECT

public:
    struct Setup {
        QString currentVersion;
        core::Edition edition = core::Edition::standard;
        QString architecture;
        QString publicKey; // base64 of the Ed25519 public key that signs releases
        QUrl builtInFeed;  // read unless the driver names another
        // The running program (links resolved) and the user it runs for: they decide the installation.
        std::filesystem::path program = "/proc/self/exe";
        uid_t user = ::geteuid();
        QStringList arguments; // handed to the relaunched program
        std::shared_ptr<platform::Relauncher> relauncher;
        std::function<void()> quit; // ends this process once the relaunch is arranged
        std::function<void(core::InstallStep)> onStep;
    };

    // This program's setup: its facts, the built-in feed and key, /proc/self/exe, the effective user,
    // its own arguments, the given relauncher, and QCoreApplication::quit.
    static Setup setupForThisProgram(std::shared_ptr<platform::Relauncher> relauncher);
    // Makes updaters with setupForThisProgram() for the update controller.
    static UpdaterFactory factory(std::shared_ptr<platform::Relauncher> relauncher);

    FeedUpdater(UpdaterDriver& driver, Setup setup, QObject* parent = nullptr);
    ~FeedUpdater() override;

    std::optional<UpdaterError> start() override;
    bool canCheckForUpdates() const override;
    void checkForUpdatesInBackground() override;
    void checkForUpdates() override;

    // The installation this updater replaces; none before a successful start.
    const std::optional<core::AppInstallation>& installation() const { return installation_; }

private:
    // installed: the new version is in place; this process checks no more.
    enum class Phase { stopped, idle, checking, awaitingChoice, downloading, ready, installed };
    using Sink = std::function<std::optional<UpdaterError>(const QByteArray&)>;

    QCoro::Task<> check(bool userInitiated);
    QCoro::Task<> download(ReleaseItem item);
    // Fetches url, handing each chunk to sink; the error of the sink or of the transfer.
    QCoro::Task<std::optional<UpdaterError>> fetch(QUrl url, Sink sink, QString what, bool reportProgress);
    std::optional<UpdaterError> checkItem(const ReleaseItem& item) const;
    std::optional<UpdaterError> checkUnpacked(const std::filesystem::path& folder,
                                              const QString& version) const;
    void install(const QString& version);
    void fail(const UpdaterError& error, Phase after = Phase::idle);
    void endWithoutInstalling();
    UpdateReply onceOnly(std::function<void(UpdateChoice)> answer);

    UpdaterDriver& driver_;
    Setup setup_;
    QNetworkAccessManager network_;
    std::optional<core::AppInstallation> installation_;
    QUrl feedUrl_;
    Phase phase_ = Phase::stopped;
    bool userInitiated_ = false; // the check under way was asked for by the user
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sorvane::app
