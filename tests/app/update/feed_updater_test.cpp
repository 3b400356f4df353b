/*
 * Drives FeedUpdater through update cycles against a loopback HTTP server, an installation built
 * in a scratch folder, and a driver and relauncher that record their calls. A typical test
 * publishes a signed package and a feed, starts the updater, asks for a check and turns the Qt
 * event loop until the driver holds a ready reply or hears that the cycle is finished. It then
 * compares the recorded events, the server's request counts and the installation on disk. Whatever
 * a test arranges on the server or driver must be in place before the check begins.
 */
#include "app/update/FeedUpdater.h"
#include "core/update/ReleaseSignature.h"
#include "support/FileSizeLimit.h"
#include "support/LoopbackHttpServer.h"
#include "support/ReleaseFixture.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <random>

using namespace sorvane;
using namespace sorvane::app;
using namespace sorvane::testing;
namespace fs = std::filesystem;
using Kind = UpdaterError::Kind;

namespace {

// Plays the update controller's part: records what the updater reports and answers as told.
struct RecordingDriver : UpdaterDriver {
    // Tests compare this list whole, so the order of the calls matters as well as their presence.
    // Progress is kept apart because the number of its reports isn't fixed.
    std::vector<std::string> events;
    std::optional<UpdaterError> error;
    // Unset both before the cycle ends and when it ends without an error; only "finished" in
    // events tells the two apart.
    std::optional<UpdaterError> finishedWith;
    std::vector<std::pair<qint64, qint64>> progress;
    // Used at once when an update is found, so a test has to change it before starting the check.
    UpdateChoice onFound = UpdateChoice::install;
    UpdateReply readyReply;
    // While unset, the feed built into the setup applies.
    std::optional<QUrl> feed;

    void userInitiatedCheckStarted() override { events.push_back("checking"); }
    void updateFound(const FoundUpdate& update, bool userInitiated, UpdateReply reply) override {
        events.push_back("found " + update.version.toStdString() + (userInitiated ? " by the user" : ""));
        // Answers from inside the callback, so the updater must be ready to go on before
        // updateFound returns.
        reply(onFound);
    }
    void downloadProgressed(qint64 received, qint64 total) override {
        progress.emplace_back(received, total);
    }
    void noUpdateFound() override { events.push_back("no update"); }
    void updaterError(const UpdaterError& e) override {
        events.push_back("error");
        error = e;
    }
    void readyToInstallAndRelaunch(UpdateReply reply) override {
        events.push_back("ready");
        // Kept unanswered, so a test can inspect the time between ready and installed and then
        // choose the moment of the reply.
        readyReply = std::move(reply);
    }
    void installationDismissed() override { events.push_back("dismissed"); }
    std::optional<QUrl> feedUrl() const override { return feed; }
    void cycleFinished(const std::optional<UpdaterError>& e) override {
        events.push_back("finished");
        finishedWith = e;
    }
    // A cycle rests in two places: waiting for the ready reply, or finished. Waiting for
    // "finished" alone would run into the deadline, as a ready update doesn't finish until it is
    // answered. Neither sign is ever cleared, so a second wait on the same driver returns
    // immediately.
    bool settled() const { return readyReply || std::count(events.begin(), events.end(), "finished") > 0; }
};

struct RecordingRelauncher : platform::Relauncher {
    std::vector<std::pair<fs::path, std::vector<std::string>>> calls;
    bool refuse = false;
    void relaunchAfterExit(const fs::path& program, const std::vector<std::string>& arguments) override {
        // Throws before recording, so a refused relaunch leaves calls empty.
        if (refuse) throw platform::RelaunchError("no processes left");
        calls.emplace_back(program, arguments);
    }
};

// Turns the event loop while it waits, since a check goes on after the call that began it has
// returned. Running out of the 30 seconds isn't reported here; the caller's own expectations then
// fail.
void waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

std::string randomBytes(std::size_t n) {
    // The fixed seed gives the same bytes on each run, so the size of the compressed package
    // doesn't vary.
    std::mt19937 random(7);
    std::string out(n, '\0');
    for (auto& c : out)
        c = static_cast<char>(random());
    return out;
}

} // namespace

// The lambdas of the refusal table arrange the fixture, so its members are public.
class FeedUpdaterTest : public ::testing::Test {
public:
    TempFolder scratch;
    // Built from scratch, which must therefore stay declared above it.
    const fs::path root = scratch / "lib/sorvane";
    // A new pair for each test: setup() gives the updater the public half, and makePackage signs
    // with the secret one.
    const core::ReleaseSignature::KeyPair keys = core::ReleaseSignature::generateKeyPair();
    LoopbackHttpServer server;
    RecordingDriver driver;
    // Shared with the updater through the setup, so the test can still read calls and set refuse
    // afterwards.
    std::shared_ptr<RecordingRelauncher> relauncher = std::make_shared<RecordingRelauncher>();
    std::vector<core::InstallStep> steps;
    // Counts requests to quit, which would otherwise end the test program.
    int quits = 0;
    uid_t user = 0;

    // The bytes are a copy of the file, so a test can alter what is served while the signature
    // still belongs to the untouched file.
    struct Package {
        std::string name, bytes, signature;
    };

    // Lays out an installation as the updater expects it: a folder named after its version and a
    // link "current" holding that bare name. The owner is asked for last, when the folder exists.
    void SetUp() override {
        makeVersionFolder(root, "0.1.0", "program 0.1.0", manifestJson("0.1.0"));
        pointCurrentAt(root, "0.1.0");
        user = installationUser(root);
    }

    // The file has to be written before it is signed. It stays in the dist folder, where a test
    // can sign it again with another key.
    Package makePackage(const std::string& version, std::vector<ArchiveEntry> entries) {
        const auto file = scratch / ("dist/sorvane-" + version + ".tar.gz");
        fs::create_directories(file.parent_path());
        writeTarGz(file, entries);
        return {file.filename().string(), readFile(file),
                core::ReleaseSignature::signFile(file, keys.secretKey)};
    }
    // The good case: file name, contents and manifest all give the same version.
    Package makePackage(const std::string& version) {
        return makePackage(version, packageEntries(version, "program " + version, manifestJson(version)));
    }
    // Serves the package and a feed listing it (with the length and signature given, or its own).
    void publish(const Package& p, const std::string& version, std::optional<long> length = {},
                 std::optional<std::string> signature = {}) {
        // The feed also lists 0.1.0, so the updater has to pick the newer item. A length of 0 or
        // an empty signature counts as given and goes into the feed as it is; only an unset
        // optional falls back to the package's own value.
        server.serve(p.name, {p.bytes});
        server.serve("feed.xml", {feedXml({feedItem("0.1.0", "old.tar.gz", 1, "x"),
                                           feedItem(version, p.name, length.value_or(long(p.bytes.size())),
                                                    signature.value_or(p.signature))})});
    }

    // Returns a complete, working setup by value, so a test can spoil a single field and know that
    // this field caused the refusal.
    FeedUpdater::Setup setup() {
        FeedUpdater::Setup s;
        s.currentVersion = "0.1.0";
        s.architecture = "x86_64";
        s.publicKey = QString::fromStdString(keys.publicKey);
        s.builtInFeed = QUrl(QString::fromStdString(server.url("feed.xml")));
        s.program = root / "0.1.0/sorvane";
        s.user = user;
        s.arguments = {"--from-test"};
        s.relauncher = relauncher;
        s.quit = [this] { ++quits; };
        s.onStep = [this](core::InstallStep step) { steps.push_back(step); };
        return s;
    }

    std::unique_ptr<FeedUpdater> started(FeedUpdater::Setup s) {
        auto updater = std::make_unique<FeedUpdater>(driver, std::move(s));
        const auto error = updater->start();
        // ADD_FAILURE records the problem without returning; the fatal ASSERT macros can't be used
        // in a function that returns a value.
        if (error) ADD_FAILURE() << error->description().toStdString();
        return updater;
    }

    // Comes back with the cycle either over or waiting for the driver's ready reply, so callers
    // check which one they got.
    void runCheck(FeedUpdater& updater, bool userInitiated = false) {
        userInitiated ? updater.checkForUpdates() : updater.checkForUpdatesInBackground();
        waitUntil([this] { return driver.settled(); });
    }

    void expectOldVersionIntact() {
        EXPECT_EQ(fs::read_symlink(root / "current"), "0.1.0");
        EXPECT_EQ(readFile(root / "current/sorvane"), "program 0.1.0");
        // The exact list also rules out a new version folder left beside the old one.
        EXPECT_EQ(entryNames(root), (std::vector<std::string>{"0.1.0", "current"}));
        EXPECT_TRUE(relauncher->calls.empty());
    }
};

TEST_F(FeedUpdaterTest, FindsDownloadsVerifiesThenInstallsAndRelaunchesOnTheDriversWord) {
    const auto package = makePackage("0.2.0");
    publish(package, "0.2.0");
    auto updater = started(setup());
    runCheck(*updater, true);

    // "checking" appears because the user asked; a background check goes straight to what it
    // found.
    EXPECT_EQ(driver.events, (std::vector<std::string>{"checking", "found 0.2.0 by the user", "ready"}));
    ASSERT_FALSE(driver.progress.empty());
    // The last report must have received and total both equal to the package size.
    EXPECT_EQ(driver.progress.back(),
              std::make_pair(qint64(package.bytes.size()), qint64(package.bytes.size())));
    // Ready, not installed: the running version is still current, and no further check starts.
    EXPECT_EQ(fs::read_symlink(root / "current"), "0.1.0");
    // At this point the package is unpacked but neither placed nor switched to; those steps wait
    // for the reply.
    EXPECT_EQ(steps, std::vector<core::InstallStep>{core::InstallStep::unpacked});
    EXPECT_FALSE(updater->canCheckForUpdates());
    updater->checkForUpdatesInBackground();
    EXPECT_EQ(server.requests("feed.xml"), 1);

    const auto reply = driver.readyReply;
    // Installing runs inside this call, so the results are checked below without turning the event
    // loop again.
    reply(UpdateChoice::install);
    reply(UpdateChoice::install); // answered once only
    EXPECT_EQ(fs::read_symlink(root / "current"), "0.2.0");
    EXPECT_EQ(readFile(root / "current/sorvane"), "program 0.2.0");
    EXPECT_EQ(readFile(root / "current/resources/notes.txt"), "resources of 0.2.0");
    // The switch leaves the previous version's folder and program as they were.
    EXPECT_EQ(readFile(root / "0.1.0/sorvane"), "program 0.1.0");
    EXPECT_EQ(steps, (std::vector<core::InstallStep>{core::InstallStep::unpacked, core::InstallStep::placed,
                                                     core::InstallStep::switched}));
    ASSERT_EQ(relauncher->calls.size(), 1u);
    // The relaunch goes through "current" and not the 0.2.0 folder. The root is made canonical
    // because the scratch path may itself contain links.
    EXPECT_EQ(relauncher->calls[0].first, fs::canonical(root) / "current/sorvane");
    EXPECT_EQ(relauncher->calls[0].second, std::vector<std::string>{"--from-test"});
    // One quit and one relaunch in spite of two replies: the second reply had no effect.
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(updater->canCheckForUpdates());
}

TEST_F(FeedUpdaterTest, AUserAskingDuringABackgroundCheckMakesItTheirs) {
    publish(makePackage("0.2.0"), "0.2.0");
    auto updater = started(setup());
    updater->checkForUpdatesInBackground();
    // No events run between the two calls, so the first check is still under way. The second joins
    // it: the user hears "checking" and the feed is fetched only once.
    updater->checkForUpdates();
    waitUntil([this] { return driver.settled(); });
    EXPECT_EQ(driver.events, (std::vector<std::string>{"checking", "found 0.2.0 by the user", "ready"}));
    EXPECT_EQ(server.requests("feed.xml"), 1);
}

TEST_F(FeedUpdaterTest, DismissingTheReadyUpdateDeletesIt) {
    publish(makePackage("0.2.0"), "0.2.0");
    auto updater = started(setup());
    runCheck(*updater);
    ASSERT_TRUE(driver.readyReply);
    // Until the reply, the unpacked version waits in .staging under the installation root, apart
    // from the version folders.
    EXPECT_TRUE(fs::exists(root / ".staging/0.2.0/sorvane"));
    driver.readyReply(UpdateChoice::dismiss);
    EXPECT_EQ(driver.events, (std::vector<std::string>{"found 0.2.0", "ready", "dismissed", "finished"}));
    expectOldVersionIntact();
    EXPECT_TRUE(updater->canCheckForUpdates());
}

TEST_F(FeedUpdaterTest, AFoundUpdateTheDriverDismissesIsNotDownloaded) {
    const auto package = makePackage("0.2.0");
    publish(package, "0.2.0");
    driver.onFound = UpdateChoice::dismiss;
    auto updater = started(setup());
    runCheck(*updater);
    EXPECT_EQ(driver.events, (std::vector<std::string>{"found 0.2.0", "dismissed", "finished"}));
    // The driver is asked before anything is downloaded, so a dismissal costs no request for the
    // package.
    EXPECT_EQ(server.requests(package.name), 0);
    EXPECT_TRUE(updater->canCheckForUpdates());
}

TEST_F(FeedUpdaterTest, AFeedWithNothingNewerEndsTheCycleAsUpToDate) {
    server.serve("feed.xml",
                 {feedXml({feedItem("0.0.9", "a.tar.gz", 10, "x"), feedItem("0.1.0", "b.tar.gz", 10, "x")})});
    auto updater = started(setup());
    runCheck(*updater);
    EXPECT_EQ(driver.events, (std::vector<std::string>{"no update", "finished"}));
    ASSERT_TRUE(driver.finishedWith);
    // Being up to date still reaches cycleFinished as an error of its own kind, but updaterError
    // isn't called, so "error" is absent from the events.
    EXPECT_EQ(driver.finishedWith->kind(), Kind::noUpdate);
    EXPECT_EQ(server.requests("a.tar.gz") + server.requests("b.tar.gz"), 0);
    EXPECT_TRUE(updater->canCheckForUpdates());
}

TEST_F(FeedUpdaterTest, TheDriversFeedTakesThePlaceOfTheBuiltInOne) {
    // An empty feed is enough here, because the test only counts which address was asked.
    server.serve("other.xml", {feedXml({})});
    driver.feed = QUrl(QString::fromStdString(server.url("other.xml")));
    auto updater = started(setup());
    runCheck(*updater);
    EXPECT_EQ(server.requests("other.xml"), 1);
    EXPECT_EQ(server.requests("feed.xml"), 0);
}

// One way for an update to go wrong. arrange changes the fixture before the updater is started,
// and packageFetched says whether the cycle should get as far as requesting the 0.2.0 package.
struct BadCase {
    const char* name;
    std::function<void(FeedUpdaterTest&)> arrange;
    std::vector<Kind> kinds; // what the error may be
    bool packageFetched;
};

class FeedUpdaterRefusal : public FeedUpdaterTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(FeedUpdaterRefusal, InstallsNothingAndSaysWhy) {
    // Set before arrange, which may replace it with a feed of its own. A case that arranges
    // nothing therefore meets a 404.
    server.serve("feed.xml", {"", 404});
    GetParam().arrange(*this);
    auto updater = started(setup());
    runCheck(*updater);
    ASSERT_TRUE(driver.error);
    const auto& kinds = GetParam().kinds;
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), driver.error->kind()), kinds.end())
        << driver.error->description().toStdString();
    EXPECT_FALSE(driver.error->description().isEmpty());
    ASSERT_TRUE(driver.finishedWith);
    // The same failure is reported twice, through updaterError and then at the end of the cycle,
    // and the kinds have to agree.
    EXPECT_EQ(driver.finishedWith->kind(), driver.error->kind());
    EXPECT_EQ(std::count(driver.events.begin(), driver.events.end(), "ready"), 0);
    EXPECT_EQ(server.requests("sorvane-0.2.0.tar.gz") > 0, GetParam().packageFetched);
    expectOldVersionIntact();
    // A refused update must not block the next attempt.
    EXPECT_TRUE(updater->canCheckForUpdates());
}

// The kinds follow the order of the checks: reaching the feed, reading it, downloading, verifying
// the signature, examining the contents. Each case passes the earlier checks, so the package cases
// are properly signed and fail on their contents alone.
const BadCase badCases[] = {
    {"ServerGone",
     [](FeedUpdaterTest& t) {
         std::string gone;
         {
             LoopbackHttpServer closed;
             // The address outlives its server, which is destroyed at the end of the block, so
             // nothing answers there any more.
             gone = closed.url("feed.xml");
         }
         t.driver.feed = QUrl(QString::fromStdString(gone));
     },
     {Kind::network},
     false},
    {"NoFeedAtTheAddress", [](FeedUpdaterTest&) {}, {Kind::network}, false},
    {"MalformedFeed",
     [](FeedUpdaterTest& t) { t.server.serve("feed.xml", {"<rss><channel><item><title>0.2.0</channel>"}); },
     {Kind::feed},
     false},
    {"NoSignature",
     [](FeedUpdaterTest& t) { t.publish(t.makePackage("0.2.0"), "0.2.0", {}, ""); },
     {Kind::feed},
     false},
    {"MalformedSignature",
     [](FeedUpdaterTest& t) { t.publish(t.makePackage("0.2.0"), "0.2.0", {}, "bm90IGEgc2lnbmF0dXJl"); },
     {Kind::feed},
     false},
    {"NoLength",
     [](FeedUpdaterTest& t) { t.publish(t.makePackage("0.2.0"), "0.2.0", 0); },
     {Kind::feed},
     false},
    {"FeedLengthAboveThePackages",
     [](FeedUpdaterTest& t) {
         const auto p = t.makePackage("0.2.0");
         // The signature matches the served bytes, so the length is the only thing wrong: the feed
         // promises 100 bytes more than arrive.
         t.publish(p, "0.2.0", long(p.bytes.size()) + 100);
     },
     {Kind::download},
     true},
    {"FeedLengthBelowThePackages",
     [](FeedUpdaterTest& t) {
         const auto p = t.makePackage("0.2.0");
         // Here the server has 100 bytes more than the feed announced, which must be refused even
         // though the whole package is correctly signed.
         t.publish(p, "0.2.0", long(p.bytes.size()) - 100);
     },
     {Kind::download},
     true},
    {"DownloadCutShort",
     [](FeedUpdaterTest& t) {
         const auto p = t.makePackage("0.2.0");
         t.publish(p, "0.2.0");
         // The server answers 200 but sends only half of the bytes. The break may show up as a
         // failed transfer or as a file that is too short, so either kind is accepted.
         t.server.serve(p.name, {p.bytes, 200, -1, p.bytes.size() / 2});
     },
     {Kind::network, Kind::download},
     true},
    {"TamperedPackage",
     [](FeedUpdaterTest& t) {
         auto p = t.makePackage("0.2.0");
         // One flipped bit keeps the length right, so the download itself succeeds. The signature
         // was made from the file on disk and no longer fits the served bytes.
         p.bytes[p.bytes.size() / 2] ^= 0x01;
         t.publish(p, "0.2.0");
     },
     {Kind::signature},
     true},
    {"SignedWithAnotherKey",
     [](FeedUpdaterTest& t) {
         const auto p = t.makePackage("0.2.0");
         const auto other = core::ReleaseSignature::generateKeyPair();
         // A well-formed signature over the right bytes, made with a key the updater wasn't given.
         t.publish(p, "0.2.0", {},
                   core::ReleaseSignature::signFile(t.scratch / "dist" / p.name, other.secretKey));
     },
     {Kind::signature},
     true},
    {"PackageForAnotherVersion",
     [](FeedUpdaterTest& t) {
         // File name and feed say 0.2.0 while the contents and manifest say 0.1.5, so only a look
         // inside the package finds the mismatch.
         t.publish(t.makePackage("0.2.0", packageEntries("0.1.5", "program 0.1.5", manifestJson("0.1.5"))),
                   "0.2.0");
     },
     {Kind::package},
     true},
    {"PackageOfTheOfflineEdition",
     [](FeedUpdaterTest& t) {
         t.publish(t.makePackage("0.2.0", packageEntries("0.2.0", "p", manifestJson("0.2.0", "offline"))),
                   "0.2.0");
     },
     {Kind::package},
     true},
    {"PackageForAnotherProcessor",
     [](FeedUpdaterTest& t) {
         // The setup's architecture is x86_64, so a manifest for aarch64 must be refused.
         t.publish(t.makePackage("0.2.0",
                                 packageEntries("0.2.0", "p", manifestJson("0.2.0", "standard", "aarch64"))),
                   "0.2.0");
     },
     {Kind::package},
     true},
    {"PackageWithoutTheProgram",
     [](FeedUpdaterTest& t) {
         // Holds a valid manifest for the right version and nothing else.
         t.publish(t.makePackage("0.2.0", {{"release.json", manifestJson("0.2.0")}}), "0.2.0");
     },
     {Kind::package},
     true},
    {"PackageAtAFileAddress",
     [](FeedUpdaterTest& t) {
         const auto p = t.makePackage("0.2.0");
         // The file exists and its length and signature are right, so the kind of address is the
         // only ground for refusal.
         const std::string local = "file://" + (t.scratch / "dist" / p.name).string();
         t.server.serve("feed.xml", {feedXml({feedItem("0.2.0", local, long(p.bytes.size()), p.signature)})});
     },
     {Kind::feed},
     false},
    {"PackageOverPlainHttpFromAnotherMachine",
     [](FeedUpdaterTest& t) {
         const auto p = t.makePackage("0.2.0");
         // Plain HTTP works from the loopback server in the other tests; it is the other host that
         // makes it unacceptable. The feed is refused before any request for the package.
         t.server.serve("feed.xml", {feedXml({feedItem("0.2.0", "http://updates.example.org/" + p.name,
                                                       long(p.bytes.size()), p.signature)})});
     },
     {Kind::feed},
     false},
    {"SignedPackageHoldingALink",
     [](FeedUpdaterTest& t) {
         auto entries = packageEntries("0.2.0", "p", manifestJson("0.2.0"));
         // Everything else in the package is in order and the signature is good, which shows that
         // a valid signature doesn't excuse a link in the contents.
         entries.push_back({"./resources/escape", "/home", 0777, ArchiveEntry::Kind::symlink});
         t.publish(t.makePackage("0.2.0", entries), "0.2.0");
     },
     {Kind::package},
     true},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(FeedUpdater, FeedUpdaterRefusal, ::testing::ValuesIn(badCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeedUpdaterTest, AFullDiskFailsTheDownloadAndLeavesTheInstallationAlone) {
    // Incompressible, so the package itself is large.
    auto entries = packageEntries("0.2.0", "program 0.2.0", manifestJson("0.2.0"));
    // Random data hardly compresses, so the package stays near 400 KiB, well above the 100 KiB
    // limit set below.
    entries.push_back({"./resources/model.bin", randomBytes(400 * 1024)});
    publish(makePackage("0.2.0", entries), "0.2.0");
    auto updater = started(setup());
    {
        // The limit covers only the check. The package is built before it, and the results are
        // examined after it is lifted.
        const FileSizeLimit fullDisk(100 * 1024);
        runCheck(*updater);
    }
    ASSERT_TRUE(driver.error);
    EXPECT_EQ(driver.error->kind(), Kind::disk) << driver.error->description().toStdString();
    expectOldVersionIntact();
}

TEST_F(FeedUpdaterTest, AnUnpackingThatCannotWriteFailsAsAFullDisk) {
    // The package fits; what it unpacks to does not.
    auto entries = packageEntries("0.2.0", "program 0.2.0", manifestJson("0.2.0"));
    // 2 MiB of zeros compress to very little: the download stays under the 1 MiB limit, but the
    // unpacked file goes over it.
    entries.push_back({"./resources/zeros.bin", std::string(2 << 20, '\0')});
    const auto package = makePackage("0.2.0", entries);
    // Guards the premise: a larger package could hit the limit while downloading and test
    // something else.
    ASSERT_LT(package.bytes.size(), 100u * 1024);
    publish(package, "0.2.0");
    auto updater = started(setup());
    {
        const FileSizeLimit fullDisk(1 << 20);
        runCheck(*updater);
    }
    ASSERT_TRUE(driver.error);
    // A write that fails during unpacking is reported as a package error, unlike one during the
    // download, so the words "cannot write" are what point to the disk.
    EXPECT_EQ(driver.error->kind(), Kind::package) << driver.error->description().toStdString();
    EXPECT_NE(driver.error->description().indexOf("cannot write"), -1)
        << driver.error->description().toStdString();
    expectOldVersionIntact();
}

TEST_F(FeedUpdaterTest, AnInstalledVersionThatCannotBeStartedIsReportedAndNotInstalledAgain) {
    publish(makePackage("0.2.0"), "0.2.0");
    relauncher->refuse = true;
    auto updater = started(setup());
    runCheck(*updater);
    ASSERT_TRUE(driver.readyReply);
    // The failure arrives before this call returns, so no waiting is needed.
    driver.readyReply(UpdateChoice::install);
    ASSERT_TRUE(driver.error);
    EXPECT_EQ(driver.error->kind(), Kind::install);
    EXPECT_EQ(fs::read_symlink(root / "current"), "0.2.0"); // in place for the next start
    // The running program isn't asked to quit when nothing could be started to take its place.
    EXPECT_EQ(quits, 0);
    // The new version is already current, so another check could only install it again.
    EXPECT_FALSE(updater->canCheckForUpdates());
}

TEST_F(FeedUpdaterTest, DoesNotStartWhereItMayNotOrCannotUpdate) {
    // Each case spoils one field of a working setup, and reason is a fragment the error text must
    // contain.
    struct Case {
        const char* name;
        std::function<void(FeedUpdater::Setup&)> change;
        const char* reason;
    } cases[] = {
        {"a system installation", [this](FeedUpdater::Setup& s) { s.user = user + 1; },
         "Installed by the system"},
        {"a build folder",
         [this](FeedUpdater::Setup& s) {
             // The program exists and is executable, so only its place, outside any version
             // folder, is wrong.
             writeFile(scratch / "build/sorvane", "built", 0755);
             s.program = scratch / "build/sorvane";
         },
         "not from an installation"},
        {"a malformed key", [](FeedUpdater::Setup& s) { s.publicKey = "abc"; }, "key"},
        {"a feed that is no web address",
         [](FeedUpdater::Setup& s) { s.builtInFeed = QUrl("ftp://example.org/f"); }, "not a web address"},
        {"a feed in a local file", [](FeedUpdater::Setup& s) { s.builtInFeed = QUrl("file:///etc/passwd"); },
         "not a web address"},
        {"a feed over plain http from another machine",
         [](FeedUpdater::Setup& s) { s.builtInFeed = QUrl("http://updates.example.org/feed.xml"); },
         "not a web address"},
    };
    for (const auto& c : cases) {
        auto s = setup();
        c.change(s);
        FeedUpdater updater(driver, s);
        // start() hands its error back to the caller, so these refusals are read from the return
        // value and not from the driver.
        const auto error = updater.start();
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->kind(), Kind::start) << c.name;
        EXPECT_NE(error->description().indexOf(c.reason), -1)
            << c.name << ": " << error->description().toStdString();
        EXPECT_FALSE(updater.canCheckForUpdates()) << c.name;
    }
}

TEST_F(FeedUpdaterTest, StartingRemovesWhatAnInterruptedUpdateLeft) {
    writeFile(root / ".staging/0.2.0/sorvane", "half unpacked");
    // The state left by a stop between placing and switching: the 0.2.0 folder is there, but
    // "current" still names 0.1.0.
    makeVersionFolder(root, "0.2.0", "placed, never switched", manifestJson("0.2.0"));
    // No check is run, so start() alone has to clear both leftovers.
    auto updater = started(setup());
    expectOldVersionIntact();
}
