// The global shortcuts over a recording grabber: what is registered for each setting, what fails and
// with which text, pausing, and how presses and late refusals reach the application.
#include "app/shortcuts/GlobalShortcuts.h"
#include "support/FakeKeyboard.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using sorvane::app::GlobalShortcuts;
using sorvane::core::GlobalShortcut;
using sorvane::core::KeyCombination;
using sorvane::core::RecordedShortcut;
using sorvane::testing::FakeShortcutGrabber;
using Action = GlobalShortcuts::Action;

namespace {

// Drives GlobalShortcuts through a fake grabber, which tells what is held and lets a test script
// taken combinations, key presses, releases and late refusals. Registration and its failures can
// be checked right after the call, while actions arrive through the Qt event loop, so a test must
// process events before it looks for them. Each test starts with a new pair of objects and nothing
// registered.
struct GlobalShortcutsTest : ::testing::Test {
    // Not owned: the grabber belongs to shortcuts and is valid only as long as that object keeps
    // it.
    FakeShortcutGrabber* grabber = nullptr;
    std::unique_ptr<GlobalShortcuts> shortcuts;

    void SetUp() override {
        auto g = std::make_unique<FakeShortcutGrabber>();
        // Taken before the move below, which leaves g null.
        grabber = g.get();
        shortcuts = std::make_unique<GlobalShortcuts>(std::move(g));
    }
    // Passing nullopt asks for no correct-last shortcut, as off does for the other two.
    void registerDefaults(std::optional<RecordedShortcut> correct = RecordedShortcut(8, 0x1800, "C")) {
        shortcuts->registerShortcuts(GlobalShortcut::optionSpace, GlobalShortcut::controlCommandV, correct);
    }
};

TEST_F(GlobalShortcutsTest, RegistersTheChosenCombinationsAndNothingForOff) {
    registerDefaults();
    EXPECT_EQ(grabber->held, (std::map<Action, KeyCombination>{{Action::toggleDictation, {49, 0x800}},
                                                               {Action::pasteLast, {9, 0x1100}},
                                                               {Action::correctLast, {8, 0x1800}}}));
    // A second call replaces the whole set: paste-last moves from {9, 0x1100} to {9, 0x300}, and
    // the other two are released.
    shortcuts->registerShortcuts(GlobalShortcut::off, GlobalShortcut::commandShiftV, std::nullopt);
    EXPECT_EQ(grabber->held, (std::map<Action, KeyCombination>{{Action::pasteLast, {9, 0x300}}}));
    EXPECT_FALSE(shortcuts->isRegistered(Action::toggleDictation));
    EXPECT_TRUE(shortcuts->failed().empty());
}

TEST_F(GlobalShortcutsTest, ATakenCombinationFailsWithTheTextSettingsShows) {
    // These are the pairs that registerDefaults asks for as toggle and correct-last, so two of the
    // three registrations fail.
    grabber->taken = {{49, 0x800}, {8, 0x1800}};
    // The spy has to exist before the registration, or the signals counted below would be missed.
    QSignalSpy changed(shortcuts.get(), &GlobalShortcuts::failedChanged);
    registerDefaults();
    EXPECT_EQ(shortcuts->failed(), (std::set<Action>{Action::toggleDictation, Action::correctLast}));
    EXPECT_EQ(shortcuts->failedNames(), (QStringList{"toggleDictation", "correctLast"}));
    EXPECT_TRUE(shortcuts->isRegistered(Action::pasteLast)); // the others are unaffected
    // The ending depends on the kind of shortcut: one chosen from the presets says "pick another",
    // the recorded one "record another". An action that did not fail has an empty text.
    EXPECT_EQ(shortcuts->failureText(1), QStringLiteral("Alt+Space is taken by another app — pick another"));
    EXPECT_EQ(shortcuts->failureText(3),
              QStringLiteral("Ctrl+Alt+C is taken by another app — record another"));
    EXPECT_EQ(shortcuts->failureText(2), QString());
    EXPECT_EQ(changed.count(), 2);
    // Registering the same again changes nothing observable.
    registerDefaults();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(GlobalShortcutsTest, TurningAFailedShortcutOffClearsTheFailure) {
    grabber->taken = {{9, 0x1100}};
    registerDefaults();
    // Stops the test here if there is no failure to clear, since the check after turning it off
    // would then prove nothing.
    ASSERT_EQ(shortcuts->failed(), (std::set<Action>{Action::pasteLast}));
    shortcuts->registerShortcuts(GlobalShortcut::optionSpace, GlobalShortcut::off, std::nullopt);
    EXPECT_TRUE(shortcuts->failed().empty());
    EXPECT_FALSE(grabber->held.count(Action::pasteLast));
}

TEST_F(GlobalShortcutsTest, PausingReleasesEverythingAndKeepsTheFailuresUntilResumed) {
    grabber->taken = {{9, 0x1100}};
    registerDefaults();
    QSignalSpy paused(shortcuts.get(), &GlobalShortcuts::pausedChanged);
    shortcuts->setPaused(true);
    EXPECT_TRUE(grabber->held.empty());
    // The failure outlives the release, so failed() cannot be worked out from what the grabber
    // holds at the moment.
    EXPECT_EQ(shortcuts->failed(), (std::set<Action>{Action::pasteLast}));
    shortcuts->setPaused(true); // no change, no signal
    EXPECT_EQ(paused.count(), 1);

    // Meanwhile the other program let go of Ctrl+Super+V: resuming takes all three again.
    grabber->taken.clear();
    // No combinations are passed in, so the object must remember the last registered set,
    // including the one that failed. With nothing taken any more, all three succeed and the old
    // failure goes.
    shortcuts->setPaused(false);
    EXPECT_EQ(grabber->held.size(), 3u);
    EXPECT_TRUE(shortcuts->failed().empty());
}

TEST_F(GlobalShortcutsTest, PressesReachOnActionAfterTheBackendReturns) {
    registerDefaults();
    std::vector<Action> actions;
    shortcuts->onAction = [&](Action a) { actions.push_back(a); };
    grabber->press(Action::pasteLast);
    // Still empty because the action is queued; calling onAction from within the press would fail
    // here.
    EXPECT_TRUE(actions.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(actions, (std::vector<Action>{Action::pasteLast}));
}

TEST_F(GlobalShortcutsTest, PasteLastWaitsForItsKeyWhereTheKeyboardIsHeld) {
    registerDefaults();
    std::vector<Action> actions;
    shortcuts->onAction = [&](Action a) { actions.push_back(a); };
    // Set after registration, so a press has to go by the state at that time.
    grabber->holdsKeyboard = true;
    grabber->press(Action::pasteLast);
    grabber->press(Action::toggleDictation);
    QCoreApplication::processEvents();
    // The paste would go back to the held keyboard: nothing yet; the toggle sends no keys and runs.
    EXPECT_EQ(actions, (std::vector<Action>{Action::toggleDictation}));
    // The toggle has already run and must not run again on its release, nor may this release set
    // off the waiting paste. The order below shows both: one toggle, then the paste.
    grabber->releaseKey(Action::toggleDictation);
    grabber->releaseKey(Action::pasteLast);
    QCoreApplication::processEvents();
    EXPECT_EQ(actions, (std::vector<Action>{Action::toggleDictation, Action::pasteLast}));
    // A release without a waiting press runs nothing.
    grabber->releaseKey(Action::pasteLast);
    // The first release used up the waiting press, so the count stays at two.
    QCoreApplication::processEvents();
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(GlobalShortcutsTest, ALateRefusalFailsTheActionOnlyWhileItIsStillHeld) {
    registerDefaults();
    // The registration had succeeded at first; the refusal turns it into a failure at once,
    // without the event loop.
    grabber->refuseLater(Action::toggleDictation, "portal refused (1)");
    EXPECT_EQ(shortcuts->failed(), (std::set<Action>{Action::toggleDictation}));
    EXPECT_FALSE(shortcuts->isRegistered(Action::toggleDictation));

    // Paste-last is now off, so a refusal arriving for it afterwards must be dropped; otherwise a
    // shortcut that is turned off would be listed as failed.
    shortcuts->registerShortcuts(GlobalShortcut::optionSpace, GlobalShortcut::off, std::nullopt);
    grabber->refuseLater(Action::pasteLast, "portal refused (1)"); // an answer about a released action
    EXPECT_FALSE(shortcuts->failed().count(Action::pasteLast));
}

} // namespace
