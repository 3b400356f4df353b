/*
 * Runs one update cycle at a time, from reading the feed to relaunching into the new version.
 * start() must succeed first; then check() asks the driver through updateFound, its answer leads
 * to download(), and the answer to readyToInstallAndRelaunch leads to install(). phase_ says which
 * step is under way and is set before the driver is called, so a driver that answers at once finds
 * it right. The coroutines wait on the event loop, while signature checking and unpacking run on
 * worker threads. A cycle that breaks or is declined goes through fail() or
 * endWithoutInstalling(), which delete the staging folder.
 */
#include "app/update/FeedUpdater.h"

#include "app/AppFacts.h"
#include "core/update/ReleasePackage.h"
#include "core/update/ReleaseSignature.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <sys/stat.h>

namespace sorvane::app {

namespace fs = std::filesystem;
using core::ReleaseSignature::Verdict;

namespace {

constexpr qint64 maxFeedBytes = 1 << 20;
// The cast matters: 2 << 30 is 2147483648, one more than a 32-bit int holds.
constexpr qint64 maxPackageBytes = qint64(2) << 30;
// Room for the package and for what it unpacks to (programs compress to about a third).
constexpr qint64 spaceFactor = 4;
// Counts the time in which no bytes move, not the whole transfer, so a slow but steady download
// may take longer than a minute.
constexpr int transferTimeoutMs = 60'000;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Kilobytes round up, so 1 byte reads "1 KB" and 1536 bytes read "2 KB"; from 1048576 bytes on one
// decimal is kept, so 1572864 bytes read "1.5 MB".
QString describeBytes(qint64 bytes) {
    if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

// Where the feed and the packages may come from: https, or plain http to this machine (the tests' server).
// A file address would let whoever sets the feed read local files into the updater.
bool webAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    // A host name leaves the QHostAddress null, as no lookup is made; over plain http only
    // "localhost" and literal loopback addresses therefore pass.
    const QHostAddress address(url.host());
    return url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

// What the verifying thread hands back. The verdict is mismatch also when the file could not be
// read, so unreadable has to be looked at first to give the right message.
struct Checked {
    Verdict verdict = Verdict::mismatch;
    QString unreadable; // set when the file could not be read
};

} // namespace

FeedUpdater::Setup FeedUpdater::setupForThisProgram(std::shared_ptr<platform::Relauncher> relauncher) {
    Setup setup;
    setup.currentVersion = text(appVersion());
    setup.edition = currentEdition();
    setup.architecture = text(architecture());
    setup.publicKey = text(updatePublicKey());
    setup.builtInFeed = QUrl(text(updateFeedUrl()));
    // The first argument is the program's own name, which the relaunch supplies separately.
    setup.arguments = QCoreApplication::arguments().mid(1);
    setup.relauncher = std::move(relauncher);
    setup.quit = [] { QCoreApplication::quit(); };
    return setup;
}

UpdaterFactory FeedUpdater::factory(std::shared_ptr<platform::Relauncher> relauncher) {
    return [relauncher](UpdaterDriver& driver) {
        return std::make_unique<FeedUpdater>(driver, setupForThisProgram(relauncher));
    };
}

FeedUpdater::FeedUpdater(UpdaterDriver& driver, Setup setup, QObject* parent)
    : QObject(parent), driver_(driver), setup_(std::move(setup)) {}

// The flag falls before the members are destroyed. Coroutines and replies hold their own pointer
// to it, so they can still read it afterwards and stop before touching this object.
FeedUpdater::~FeedUpdater() {
    *alive_ = false;
}

// Errors are returned, not sent through fail(), and leave phase_ at stopped, so start() can be
// tried again. Once it has succeeded, further calls do nothing.
std::optional<UpdaterError> FeedUpdater::start() {
    if (phase_ != Phase::stopped) return std::nullopt;
    if (!core::ReleaseSignature::isWellFormedPublicKey(setup_.publicKey.toStdString()))
        return UpdaterError(UpdaterError::Kind::start, "the update key built into Sorvane is malformed");
    // The driver's address goes before the built-in one, and whichever is chosen must pass
    // webAddress().
    feedUrl_ = driver_.feedUrl().value_or(setup_.builtInFeed);
    if (!webAddress(feedUrl_))
        return UpdaterError(
            UpdaterError::Kind::start,
            QStringLiteral("the update feed \"%1\" is not a web address").arg(feedUrl_.toString()));
    auto located = core::AppInstallation::locate(setup_.program, setup_.user);
    if (!located.installation) return UpdaterError(UpdaterError::Kind::start, text(located.whyNot));
    installation_ = std::move(located.installation);
    installation_->removeLeftovers();
    phase_ = Phase::idle;
    return std::nullopt;
}

bool FeedUpdater::canCheckForUpdates() const {
    return phase_ == Phase::idle;
}

void FeedUpdater::checkForUpdatesInBackground() {
    if (canCheckForUpdates()) check(false);
}

void FeedUpdater::checkForUpdates() {
    // The user asking while a background check reads the feed: that check becomes the user's.
    if (phase_ == Phase::checking && !userInitiated_) {
        // No second fetch is started; check() reads this flag when the feed has arrived and
        // reports the result as the user's. A request in any other busy phase is ignored.
        userInitiated_ = true;
        driver_.userInitiatedCheckStarted();
        return;
    }
    if (canCheckForUpdates()) check(true);
}

QCoro::Task<> FeedUpdater::check(bool userInitiated) {
    // Set before the first co_await, so a second request made while the feed is being read finds
    // the phase taken.
    phase_ = Phase::checking;
    userInitiated_ = userInitiated;
    if (userInitiated) driver_.userInitiatedCheckStarted();
    // A copy of the pointer, not the member: after the wait this object may be gone, and only the
    // copy may then be read.
    const auto alive = alive_;
    QByteArray body;
    auto fetched = fetch(
        feedUrl_,
        [&body](const QByteArray& chunk) -> std::optional<UpdaterError> {
            // Tested before the chunk is added, so body never grows past the limit; exactly
            // 1048576 bytes are still accepted.
            if (body.size() + chunk.size() > maxFeedBytes)
                return UpdaterError(UpdaterError::Kind::feed, "the update feed is larger than 1 MB");
            body += chunk;
            return std::nullopt;
        },
        QStringLiteral("the update feed"), false);
    const auto error = co_await std::move(fetched);
    if (!*alive) co_return;
    if (error) co_return fail(*error);

    std::optional<ReleaseItem> item;
    try {
        item = ReleaseFeed::parse(body, feedUrl_).newest(setup_.currentVersion, setup_.architecture);
    } catch (const FeedError& e) {
        co_return fail(UpdaterError(UpdaterError::Kind::feed, text(e.what())));
    }
    if (!item) {
        // Idle comes first, so the driver may already start another check from these calls.
        // Finding nothing newer is reported to cycleFinished but not to updaterError.
        phase_ = Phase::idle;
        driver_.noUpdateFound();
        driver_.cycleFinished(
            UpdaterError(UpdaterError::Kind::noUpdate, "no newer version in the update feed"));
        co_return;
    }
    // An announcement has no package, so its missing address, length and signature are no error.
    // Other items are checked before the driver hears of them, so an incomplete entry is not
    // offered.
    if (!item->informationOnly)
        if (const auto problem = checkItem(*item)) co_return fail(*problem);

    phase_ = Phase::awaitingChoice;
    // The member userInitiated_ is passed, not the parameter, since checkForUpdates() may have
    // changed it during the fetch. The item is copied into the reply, which can outlive this
    // coroutine.
    driver_.updateFound({item->version, item->releaseNotes, item->informationOnly}, userInitiated_,
                        onceOnly([this, found = *item](UpdateChoice choice) {
                            if (phase_ != Phase::awaitingChoice) return;
                            // Install on an announcement ends the cycle like dismiss, as there is
                            // nothing to download.
                            if (choice == UpdateChoice::install && !found.informationOnly)
                                download(found);
                            else
                                endWithoutInstalling();
                        }));
}

// The first rule broken decides the message. The upper limit on the length also keeps the later
// space calculation small: at most 2 GB times 4, far within qint64.
std::optional<UpdaterError> FeedUpdater::checkItem(const ReleaseItem& item) const {
    const auto problem = [&item](const char* what) {
        return UpdaterError(
            UpdaterError::Kind::feed,
            QStringLiteral("the feed's entry for %1 %2").arg(item.version, QLatin1String(what)));
    };
    if (item.packageUrl.isEmpty()) return problem("names no package");
    if (!webAddress(item.packageUrl)) return problem("gives no web address for its package");
    if (item.length <= 0) return problem("gives no package length");
    if (item.length > maxPackageBytes) return problem("names a package larger than 2 GB");
    if (item.signature.isEmpty()) return problem("has no signature");
    if (!core::ReleaseSignature::isWellFormedSignature(item.signature.toStdString()))
        return problem("has a malformed signature");
    return std::nullopt;
}

// The parameters are taken by value because the coroutine uses them after it has been suspended,
// when the caller's temporaries may be gone.
QCoro::Task<std::optional<UpdaterError>> FeedUpdater::fetch(QUrl url, Sink sink, QString what,
                                                            bool reportProgress) {
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    QPointer<QNetworkReply> reply = network_.get(request);
    std::optional<UpdaterError> failure;
    // Bodies of error answers are not the thing asked for; they are dropped.
    const auto take = [&] {
        // After the sink's first error later chunks are ignored, so that error is the one reported
        // while the abort is still pending.
        if (!reply || failure) return;
        const QByteArray chunk = reply->readAll();
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300 || chunk.isEmpty())
            return;
        failure = sink(chunk);
        // Aborted from the event loop, not from inside this signal: the abort finishes the transfer.
        if (failure) QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    if (reportProgress)
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this](qint64 received, qint64 total) { driver_.downloadProgressed(received, total); });
    auto finished = qCoro(reply.data()).waitForFinished();
    co_await std::move(finished);
    // The QPointer turns null when the reply is deleted during the wait, for example together with
    // network_.
    if (!reply)
        co_return UpdaterError(UpdaterError::Kind::network, "couldn't fetch " + what + " (cancelled)");
    // Picks up bytes still buffered when the transfer finished; with none left it does nothing.
    take();
    // take refers to locals of this coroutine, so it must be disconnected before they go.
    reply->disconnect(this);
    reply->deleteLater();
    // The sink's error goes first: the abort it caused also sets an error on the reply, which
    // would hide the real reason.
    if (failure) co_return failure;
    if (reply->error() != QNetworkReply::NoError)
        co_return UpdaterError(UpdaterError::Kind::network,
                               QStringLiteral("couldn't fetch %1 (%2)").arg(what, reply->errorString()));
    co_return std::nullopt;
}

QCoro::Task<> FeedUpdater::download(ReleaseItem item) {
    phase_ = Phase::downloading;
    const auto alive = alive_;
    const std::string version = item.version.toStdString();
    // For version 0.2.0 these are "0.2.0.tar.gz" and "0.2.0" in the staging folder.
    const fs::path staging = installation_->staging(), archive = staging / (version + ".tar.gz"),
                   unpacked = staging / version;
    std::error_code ec;
    // Failures here are not reported on the spot; a staging folder that could not be made shows
    // when the file is opened. Remains of an earlier attempt at the same version are cleared so
    // that unpacking starts afresh.
    fs::create_directories(staging, ec);
    ::chmod(staging.c_str(), 0700);
    fs::remove(archive, ec);
    fs::remove_all(unpacked, ec);

    // A package of 52428800 bytes needs 209715200 free, shown as "200.0 MB". If the free space
    // cannot be read the test is skipped, and a full disk shows as a write error instead.
    const auto space = fs::space(staging, ec);
    if (!ec && qint64(space.available) < item.length * spaceFactor)
        co_return fail(UpdaterError(UpdaterError::Kind::disk,
                                    QStringLiteral("not enough free space for the update: it needs %1 in %2, "
                                                   "%3 are free")
                                        .arg(describeBytes(item.length * spaceFactor),
                                             text(installation_->root().string()),
                                             describeBytes(qint64(space.available)))));

    QFile file(QString::fromStdString(archive.string()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return fail(
            UpdaterError(UpdaterError::Kind::disk, "couldn't save the update (" + file.errorString() + ")"));
    qint64 written = 0;
    auto fetched = fetch(
        item.packageUrl,
        [&](const QByteArray& chunk) -> std::optional<UpdaterError> {
            // Tested before writing, so the file never exceeds the length in the feed; a package
            // that ends short is caught after the transfer.
            if (written + chunk.size() > item.length)
                return UpdaterError(UpdaterError::Kind::download,
                                    QStringLiteral("the package is longer than the %1 bytes the feed gives")
                                        .arg(item.length));
            if (file.write(chunk) != chunk.size())
                return UpdaterError(UpdaterError::Kind::disk,
                                    "couldn't save the update (" + file.errorString() + ")");
            written += chunk.size();
            return std::nullopt;
        },
        QStringLiteral("the update"), true);
    auto error = co_await std::move(fetched);
    if (!*alive) co_return;
    // QFile buffers its writes, so a full disk may show only at the flush.
    if (!error && !file.flush())
        error =
            UpdaterError(UpdaterError::Kind::disk, "couldn't save the update (" + file.errorString() + ")");
    file.close();
    if (!error && written != item.length)
        error = UpdaterError(UpdaterError::Kind::download,
                             QStringLiteral("the package ended after %1 of the %2 bytes the feed gives")
                                 .arg(written)
                                 .arg(item.length));
    if (error) co_return fail(*error);

    const std::string signature = item.signature.toStdString(), key = setup_.publicKey.toStdString();
    // The worker gets copies and nothing of this object, so it can finish after the updater is
    // gone. Its exception becomes a value, to be sorted into disk or signature errors below.
    QFuture<Checked> checking = QtConcurrent::run([archive, signature, key] {
        try {
            return Checked{core::ReleaseSignature::verifyFile(archive, signature, key), {}};
        } catch (const core::SignatureError& e) {
            return Checked{Verdict::mismatch, text(e.what())};
        }
    });
    const Checked checked = co_await checking;
    if (!*alive) co_return;
    if (!checked.unreadable.isEmpty())
        co_return fail(UpdaterError(UpdaterError::Kind::disk,
                                    "couldn't read the downloaded update (" + checked.unreadable + ")"));
    if (checked.verdict != Verdict::valid)
        co_return fail(UpdaterError(UpdaterError::Kind::signature,
                                    QStringLiteral("the package for %1 does not match its signature; it was "
                                                   "deleted unopened")
                                        .arg(item.version)));

    QFuture<QString> unpacking = QtConcurrent::run([archive, unpacked] {
        try {
            core::ReleasePackage::unpack(archive, unpacked);
            return QString();
        } catch (const core::PackageError& e) {
            return text(e.what());
        }
    });
    const QString unpackError = co_await unpacking;
    if (!*alive) co_return;
    // The archive is of no more use whether or not unpacking succeeded.
    fs::remove(archive, ec);
    if (!unpackError.isEmpty())
        co_return fail(
            UpdaterError(UpdaterError::Kind::package, "couldn't unpack the update: " + unpackError));
    if (const auto problem = checkUnpacked(unpacked, item.version)) co_return fail(*problem);
    if (setup_.onStep) setup_.onStep(core::InstallStep::unpacked);

    phase_ = Phase::ready;
    driver_.readyToInstallAndRelaunch(onceOnly([this, version = item.version](UpdateChoice choice) {
        if (phase_ != Phase::ready) return;
        if (choice == UpdateChoice::install)
            install(version);
        else
            endWithoutInstalling();
    }));
}

std::optional<UpdaterError> FeedUpdater::checkUnpacked(const fs::path& folder, const QString& version) const {
    const auto problem = [](const QString& what) { return UpdaterError(UpdaterError::Kind::package, what); };
    const auto manifest = core::ReleaseManifest::load(folder);
    if (!manifest) return problem("the package has no readable release.json");
    if (text(manifest->version) != version)
        return problem(
            QStringLiteral("the package holds version %1, not %2").arg(text(manifest->version), version));
    const QString edition = text(std::string(core::Editions::rawValue(setup_.edition)));
    if (text(manifest->edition) != edition)
        return problem(QStringLiteral("the package is for the %1 edition, not the %2 edition")
                           .arg(text(manifest->edition), edition));
    if (text(manifest->architecture) != setup_.architecture)
        return problem(QStringLiteral("the package is built for %1, not %2")
                           .arg(text(manifest->architecture), setup_.architecture));
    const fs::path program = folder / installation_->programName();
    struct stat info {};
    // The program must be a regular file, links followed, that its owner may execute; otherwise
    // the switch would leave nothing to start.
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !(info.st_mode & S_IXUSR))
        return problem(
            QStringLiteral("the package lacks the program \"%1\"").arg(text(installation_->programName())));
    return std::nullopt;
}

void FeedUpdater::install(const QString& version) {
    try {
        installation_->install(installation_->staging() / version.toStdString(), version.toStdString(),
                               setup_.onStep);
    } catch (const core::InstallError& e) {
        // Nothing was switched over as far as the cycle is concerned: the phase returns to idle,
        // and another try begins with a new check and download.
        return fail(UpdaterError(UpdaterError::Kind::install,
                                 QStringLiteral("couldn't install %1 (%2)").arg(version, text(e.what()))));
    }
    std::vector<std::string> arguments;
    for (const auto& a : setup_.arguments)
        arguments.push_back(a.toStdString());
    try {
        // Arranged before quitting, since this process has to be running to do it.
        setup_.relauncher->relaunchAfterExit(installation_->currentProgram(), arguments);
    } catch (const platform::RelaunchError& e) {
        // The new version is already in place, so the phase becomes installed instead of idle and
        // this process offers no further checks.
        return fail(
            UpdaterError(UpdaterError::Kind::install,
                         QStringLiteral("version %1 is installed but couldn't be started (%2); it starts "
                                        "next time")
                             .arg(version, text(e.what()))),
            Phase::installed);
    }
    phase_ = Phase::installed;
    if (setup_.quit) setup_.quit();
}

// Ends a cycle with an error. Staging goes first and the phase is set next, so the driver hears of
// the error when a new check is already possible, unless after says otherwise.
void FeedUpdater::fail(const UpdaterError& error, Phase after) {
    std::error_code ec;
    if (installation_) fs::remove_all(installation_->staging(), ec);
    phase_ = after;
    driver_.updaterError(error);
    driver_.cycleFinished(error);
}

void FeedUpdater::endWithoutInstalling() {
    std::error_code ec;
    fs::remove_all(installation_->staging(), ec);
    phase_ = Phase::idle;
    driver_.installationDismissed();
    driver_.cycleFinished(std::nullopt);
}

UpdateReply FeedUpdater::onceOnly(std::function<void(UpdateChoice)> answer) {
    // Shared, because copies of a std::function would otherwise each carry a flag of their own and
    // the question could be answered once per copy.
    auto answered = std::make_shared<bool>(false);
    std::weak_ptr<bool> alive = alive_;
    return [answered, alive, answer = std::move(answer)](UpdateChoice choice) {
        const auto living = alive.lock();
        // The flag is set before answer runs, so a call made from within answer does nothing. The
        // weak pointer covers an updater that is gone, the value one whose flag a waiting
        // coroutine still holds.
        if (*answered || !living || !*living) return;
        *answered = true;
        answer(choice);
    };
}

} // namespace sorvane::app
