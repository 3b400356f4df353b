/*
 * Drives UpdateController with a fake updater, a settable idle time and an environment made for
 * the test. The test plays the updater's part by calling the driver that the controller passed to
 * makeUpdater, then reads the state, the texts and the answers given to the replies. Tests call
 * start() before they use that driver. Timers run in real time, so the environment shortens the
 * intervals and the tests keep the event loop turning while they wait.
 */
#include "app/update/UpdateController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace sorvane;
using namespace sorvane::app;
using core::UpdateState;

namespace {

// An updater whose events the test plays through the driver it was made for.
struct FakeUpdater : SoftwareUpdater {
    UpdaterDriver& driver;
    std::optional<UpdaterError> startError;
    bool canCheck = true;
    // Only counted: a background check reports nothing until the test calls the driver.
    int backgroundChecks = 0;
    int userChecks = 0;
    int* userChecksOfAll = nullptr; // counted beyond the updater's life
    explicit FakeUpdater(UpdaterDriver& d) : driver(d) {}
    std::optional<UpdaterError> start() override { return startError; }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    void checkForUpdates() override {
        ++userChecks;
        if (userChecksOfAll) ++*userChecksOfAll;
        // Reported before returning, so the checking state can be seen straight after checkNow().
        driver.userInitiatedCheckStarted();
    }
};

struct FakeIdle : platform::IdleTime {
    // 0 stands for a user active just now, which holds back a quiet installation unless the
    // threshold is 0 too.
    double seconds = 0;
    std::optional<double> secondsSinceLastInput() override { return seconds; }
};

// Records every answer a reply gets.
struct Answers {
    // The reply captures this object's address, so the object has to stay in place for as long as
    // the reply may be called.
    std::vector<UpdateChoice> given;
    UpdateReply reply() {
        return [this](UpdateChoice c) { given.push_back(c); };
    }
};

// Returns on a timeout as it does on success, so the condition is asserted again after the call.
void waitUntil(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Always runs the full time, which suits showing that something does not happen; waitUntil() would
// leave early.
void spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// The list items are what pendingChanges() should return as plain text. The last flag marks an
// announcement without a package.
const FoundUpdate update{"0.2.0", "<ul><li>Faster start</li><li>Fix &amp; polish</li></ul>", false};

} // namespace

class UpdateControllerTest : public ::testing::Test {
protected:
    // Owned by the controller and set by makeUpdater. It dangles once the controller is gone or
    // has dropped its updater.
    FakeUpdater* updater = nullptr;
    int updatersMade = 0;
    int userChecksOfAll = 0;
    // Copied into the fake as it is made, so it has to be set before start().
    std::optional<UpdaterError> startError;
    std::shared_ptr<FakeIdle> idle = std::make_shared<FakeIdle>();
    // Read through isBusy at each call, so a change in the middle of a test takes effect at the
    // next poll.
    UpdateController::Busy busy;
    std::unique_ptr<UpdateController> controller;

    std::unique_ptr<UpdateController> make(QStringList env = {}, bool automatic = true,
                                           core::Edition edition = core::Edition::standard) {
        UpdateController::Inputs in;
        in.edition = edition;
        in.currentVersion = "0.1.0";
        in.automaticUpdates = automatic;
        in.isBusy = [this] { return busy; };
        in.idleTime = idle;
        // Starts empty instead of from the process, so variables set outside can't change a
        // result.
        in.environment = QProcessEnvironment();
        // Splits at the first "=": the name is the part before it, the value everything after,
        // further equals signs included.
        for (const auto& pair : env)
            in.environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
        in.makeUpdater = [this](UpdaterDriver& driver) {
            ++updatersMade;
            auto fake = std::make_unique<FakeUpdater>(driver);
            fake->startError = startError;
            fake->userChecksOfAll = &userChecksOfAll;
            // Taken before the return hands ownership to the controller.
            updater = fake.get();
            return fake;
        };
        return std::make_unique<UpdateController>(std::move(in));
    }
    UpdaterDriver& driver() { return updater->driver; }
    // Plays a check the user started that finds the update and downloads it to the ready state.
    void makeReady(UpdateController& c, Answers& found, Answers& ready) {
        // Follows the order of a real update: check, find, ready. The controller has to be started
        // and idle, since checkNow() does nothing while an update is ready.
        c.checkNow();
        driver().updateFound(update, true, found.reply());
        driver().readyToInstallAndRelaunch(ready.reply());
    }
};

TEST_F(UpdateControllerTest, MakesNoUpdaterInTheOfflineEditionOrAScriptedRunWithoutItsOwnFeed) {
    struct Case {
        const char* name;
        QStringList env;
        core::Edition edition;
        bool made;
    } cases[] = {
        {"standard", {}, core::Edition::standard, true},
        {"offline", {}, core::Edition::offline, false},
        {"status file without feed", {"SORVANE_STATUS_FILE=/tmp/s.json"}, core::Edition::standard, false},
        {"status file with feed",
         {"SORVANE_STATUS_FILE=/tmp/s.json", "SORVANE_UPDATE_FEED=http://127.0.0.1:9/f"},
         core::Edition::standard,
         true},
    };
    for (const auto& c : cases) {
        updatersMade = 0;
        auto controller = make(c.env, true, c.edition);
        controller->start();
        controller->start(); // once only
        EXPECT_EQ(updatersMade, c.made ? 1 : 0) << c.name;
        // Has to be harmless without an updater: the state stays idle and doesn't hang in
        // checking.
        controller->checkNow();
        if (!c.made) {
            EXPECT_EQ(controller->state(), UpdateState::idle()) << c.name;
        }
    }
}

TEST_F(UpdateControllerTest, AnUpdaterThatCannotStartIsDroppedAndSaysWhy) {
    startError =
        UpdaterError(UpdaterError::Kind::start, "Installed by the system in /usr/lib/sorvane: updates come "
                                                "from your package manager.");
    auto c = make();
    c->start();
    EXPECT_EQ(c->unavailableReason(), startError->description());
    c->checkNow();
    // The updater that could not start is gone; no check reached one.
    EXPECT_EQ(updatersMade, 1);
    // The updater pointer may no longer be valid here, so the count kept in the fixture is read
    // instead.
    EXPECT_EQ(userChecksOfAll, 0);
    EXPECT_EQ(c->state(), UpdateState::idle());
}

// The defaults are 21600 s (6 hours) and 600 s (10 minutes); text that is no number and negative
// values fall back to them. Zero is treated differently: it is refused as an interval but accepted
// as a threshold, meaning no idle time is required.
TEST_F(UpdateControllerTest, ReadsIntervalAndThresholdFromTheEnvironment) {
    struct Case {
        QStringList env;
        double interval, threshold;
    } cases[] = {
        {{}, 21600, 600},
        {{"SORVANE_UPDATE_INTERVAL=30", "SORVANE_QUIET_IDLE_SECONDS=5.5"}, 30, 5.5},
        {{"SORVANE_UPDATE_INTERVAL=abc", "SORVANE_QUIET_IDLE_SECONDS=soon"}, 21600, 600},
        {{"SORVANE_UPDATE_INTERVAL=0", "SORVANE_QUIET_IDLE_SECONDS=0"}, 21600, 0},
        {{"SORVANE_UPDATE_INTERVAL=-5", "SORVANE_QUIET_IDLE_SECONDS=-1"}, 21600, 600},
    };
    for (const auto& c : cases) {
        // Both values are known once the controller is constructed; start() isn't needed.
        const auto controller = make(c.env);
        EXPECT_EQ(controller->checkInterval(), c.interval) << c.env.join(" ").toStdString();
        EXPECT_EQ(controller->quietThreshold(), c.threshold) << c.env.join(" ").toStdString();
    }
}

TEST_F(UpdateControllerTest, BackgroundChecksFollowTheAutomaticSetting) {
    // Interval 10 s: the first check comes after 1 s, the next ones every 10 s.
    auto c = make({"SORVANE_UPDATE_INTERVAL=10"});
    c->start();
    waitUntil([&] { return updater->backgroundChecks == 1; });
    EXPECT_EQ(updater->backgroundChecks, 1);

    // Off: the timer stops; a first check scheduled before finds the setting off and does nothing.
    c->setAutomaticUpdates(true);
    c->setAutomaticUpdates(false);
    // Longer than the 1 s before a first check and far shorter than the 10 s interval, so a check
    // that was still scheduled would show.
    spin(1500);
    EXPECT_EQ(updater->backgroundChecks, 1);

    // On again: a new first check.
    c->setAutomaticUpdates(true);
    waitUntil([&] { return updater->backgroundChecks == 2; });
    EXPECT_EQ(updater->backgroundChecks, 2);
}

TEST_F(UpdateControllerTest, BackgroundChecksOnlyStartFromIdleWhenTheUpdaterAllows) {
    auto c = make({"SORVANE_UPDATE_INTERVAL=10"});
    c->start();
    // Set before the event loop turns, so the first check, due after 1 s, already finds it.
    updater->canCheck = false;
    spin(1500);
    EXPECT_EQ(updater->backgroundChecks, 0);
}

TEST_F(UpdateControllerTest, ABackgroundFindIsDownloadedOnlyWhenAutomaticUpdatesAreOn) {
    for (const bool automatic : {true, false}) {
        auto c = make({}, automatic);
        c->start();
        Answers answers;
        // The flag false marks the find as one from a background check.
        driver().updateFound(update, false, answers.reply());
        ASSERT_EQ(answers.given.size(), 1u);
        EXPECT_EQ(answers.given[0], automatic ? UpdateChoice::install : UpdateChoice::dismiss);
        // A dismissed background find leaves no trace in the state, so the user isn't shown an
        // update that won't be downloaded.
        EXPECT_EQ(c->state(), automatic ? UpdateState::downloading("0.2.0") : UpdateState::idle());
    }
    // The same find by a check the user started is downloaded with automatic updates off.
    auto c = make({}, false);
    c->start();
    c->checkNow();
    EXPECT_EQ(c->state(), UpdateState::checking());
    Answers answers;
    driver().updateFound(update, true, answers.reply());
    EXPECT_EQ(answers.given, std::vector<UpdateChoice>{UpdateChoice::install});
    EXPECT_EQ(c->state(), UpdateState::downloading("0.2.0"));
    // The list markup is gone and &amp; has become a plain ampersand; the status field joins the
    // same entries with a bar.
    EXPECT_EQ(c->pendingChanges(), (QStringList{"Faster start", "Fix & polish"}));
    EXPECT_EQ(c->statusFields()["updatePendingChanges"].toString(), "Faster start | Fix & polish");
    EXPECT_EQ(c->statusFields()["updateVersionRow"].toString(), "Downloading 0.2.0\u2026");
}

TEST_F(UpdateControllerTest, AnAnnouncementWithoutPackageIsDismissed) {
    auto c = make();
    c->start();
    c->checkNow();
    Answers answers;
    driver().updateFound({"0.2.0", "", true}, true, answers.reply());
    // Dismissed although the user asked and automatic updates are on, as there is nothing to
    // download.
    EXPECT_EQ(answers.given, std::vector<UpdateChoice>{UpdateChoice::dismiss});
    EXPECT_EQ(c->state(), UpdateState::upToDate());
}

TEST_F(UpdateControllerTest, NothingNewerShowsUpToDateForFourSeconds) {
    auto c = make();
    c->start();
    c->checkNow();
    driver().noUpdateFound();
    // FeedUpdater ends an up-to-date cycle in this way too, with an error of kind noUpdate. It
    // must not turn the state into failed.
    driver().cycleFinished(UpdaterError(UpdaterError::Kind::noUpdate, "none"));
    EXPECT_EQ(c->state(), UpdateState::upToDate());
    EXPECT_EQ(c->lastCheck(), core::LastCheck::upToDate);
    EXPECT_EQ(c->presentation().menuTitle, "Sorvane is up to date");
    // Stays inside the four seconds; the wait below then sees the state go back by itself.
    spin(3000);
    EXPECT_EQ(c->state(), UpdateState::upToDate());
    waitUntil([&] { return c->state() == UpdateState::idle(); });
    EXPECT_EQ(c->state(), UpdateState::idle());
    // The result outlives the state: idle again, but the version row still tells how the last
    // check ended.
    EXPECT_EQ(c->presentation().versionRow, "Sorvane 0.1.0 \u00B7 Up to date");
}

TEST_F(UpdateControllerTest, ErrorsFailAManualCheckAndLeaveABackgroundOneIdle) {
    const UpdaterError error(UpdaterError::Kind::network,
                             "couldn't fetch the update feed (Connection refused)");
    {
        auto c = make();
        c->start();
        // No checkNow() came before, so this counts as a background failure: the state stays idle
        // and only the last check and its error record it.
        driver().updaterError(error);
        driver().cycleFinished(error);
        EXPECT_EQ(c->state(), UpdateState::idle());
        EXPECT_EQ(c->lastCheck(), core::LastCheck::failed);
        EXPECT_EQ(c->lastError(), error.description());
        EXPECT_EQ(c->presentation().versionRow, "Sorvane 0.1.0 \u00B7 Couldn't check");
    }
    {
        // A download the user asked for fails: failed, though the state was downloading.
        auto c = make();
        c->start();
        c->checkNow();
        Answers answers;
        driver().updateFound(update, true, answers.reply());
        driver().updaterError(error);
        EXPECT_EQ(c->state(), UpdateState::failed());
        EXPECT_EQ(c->presentation().menuTitle, "Couldn't check. Try Again");
    }
}

TEST_F(UpdateControllerTest, ADismissedInstallationReturnsToIdle) {
    auto c = make();
    c->start();
    Answers answers;
    driver().updateFound(update, false, answers.reply());
    // Comes after the download was accepted, so the state has to leave downloading without
    // counting as an error.
    driver().installationDismissed();
    EXPECT_EQ(c->state(), UpdateState::idle());
}

TEST_F(UpdateControllerTest, AReadyUpdateWaitsForAQuietMoment) {
    // Threshold 2 s: polled every second.
    auto c = make({"SORVANE_QUIET_IDLE_SECONDS=2"});
    c->start();
    Answers found, ready;
    makeReady(*c, found, ready);
    EXPECT_EQ(c->state(), UpdateState::ready("0.2.0"));
    EXPECT_TRUE(c->presentation().showsDot);
    EXPECT_EQ(c->presentation().whatsNewVersion, "0.2.0");
    EXPECT_EQ(c->statusFields()["updateState"].toString(), "ready(0.2.0)");

    idle->seconds = 1.9;
    // At one poll a second, 2.5 s takes in at least two, both with 1.9 s of idle time against the
    // threshold of 2 s.
    spin(2500);
    EXPECT_TRUE(ready.given.empty()) << "installed before the user was idle long enough";

    // Far above the threshold from here on, so the busy flags alone hold the installation back.
    idle->seconds = 3600;
    busy.windowOpen = true;
    spin(2500);
    EXPECT_TRUE(ready.given.empty()) << "installed with a window open";

    // Clears windowOpen and sets the second flag, so each reason is tried by itself.
    busy = {false, true};
    spin(2500);
    EXPECT_TRUE(ready.given.empty()) << "installed during a dictation";

    busy = {};
    idle->seconds = 2; // equal to the threshold counts
    waitUntil([&] { return !ready.given.empty(); });
    EXPECT_EQ(ready.given, std::vector<UpdateChoice>{UpdateChoice::install});
    EXPECT_FALSE(c->hasReadyUpdate());
    // Leaves time for another poll, which must not answer the reply a second time.
    spin(1500);
    EXPECT_EQ(ready.given.size(), 1u);
}

TEST_F(UpdateControllerTest, RestartToUpdateAnswersTheReadyReplyOnce) {
    // With the default threshold of 600 s and an idle time of 0 no quiet installation can step in,
    // so the answer below comes from restartToUpdate().
    auto c = make();
    c->start();
    c->restartToUpdate(); // nothing ready: nothing happens
    Answers found, ready;
    makeReady(*c, found, ready);
    c->checkNow(); // no check while an update is ready
    // The one check is the one makeReady() started.
    EXPECT_EQ(updater->userChecks, 1);
    c->restartToUpdate();
    c->restartToUpdate();
    EXPECT_EQ(ready.given, std::vector<UpdateChoice>{UpdateChoice::install});
}

TEST_F(UpdateControllerTest, AnErrorDropsTheReadyReply) {
    // With a threshold of 0 the fake's idle time of 0 is enough, so a reply that was kept would be
    // answered by the next poll. The error has to arrive before the event loop turns.
    auto c = make({"SORVANE_QUIET_IDLE_SECONDS=0"});
    c->start();
    Answers found, ready;
    makeReady(*c, found, ready);
    const UpdaterError error(UpdaterError::Kind::install, "couldn't install 0.2.0 (disk)");
    driver().updaterError(error);
    c->restartToUpdate();
    spin(1500);
    EXPECT_TRUE(ready.given.empty());
    // Idle, whereas an error during the download of a check the user started gives failed.
    EXPECT_EQ(c->state(), UpdateState::idle());
}

TEST_F(UpdateControllerTest, StatusFieldsCarryTheUpdateKeys) {
    // Never started: the fields have to be complete even before an updater exists.
    auto c = make();
    const auto fields = c->statusFields();
    // The keys come back sorted by name, so a new key has to be added at its alphabetical place.
    // updatePendingChanges is there even with nothing pending.
    EXPECT_EQ(fields.keys(), (QStringList{"appVersion", "edition", "updateDot", "updateMenu",
                                          "updatePendingChanges", "updateState", "updateVersionRow"}));
    EXPECT_EQ(fields["appVersion"].toString(), "0.1.0");
    EXPECT_EQ(fields["edition"].toString(), "standard");
    EXPECT_EQ(fields["updateState"].toString(), "idle");
    EXPECT_EQ(fields["updateMenu"].toString(), "Check for Updates\u2026");
    EXPECT_FALSE(fields["updateDot"].toBool());
}
