// The global shortcuts over a recording grabber: what is registered for each setting, what fails and
// with which text, pausing, and how presses and late refusals reach the application.
#include "app/shortcuts/GlobalHotKeys.h"
#include "support/FakeKeyboard.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using sorvane::app::GlobalHotKeys;
using sorvane::core::GlobalShortcut;
using sorvane::core::KeyCombination;
using sorvane::core::RecordedShortcut;
using sorvane::testing::FakeHotKeyGrabber;
using Action = GlobalHotKeys::Action;

namespace {

struct GlobalHotKeysTest : ::testing::Test {
    // Points into the grabber that hotKeys owns, so it is valid only while hotKeys lives.
    FakeHotKeyGrabber* grabber = nullptr;
    std::unique_ptr<GlobalHotKeys> hotKeys;

    void SetUp() override {
        auto g = std::make_unique<FakeHotKeyGrabber>();
        // Taken before the move, which leaves g empty.
        grabber = g.get();
        hotKeys = std::make_unique<GlobalHotKeys>(std::move(g));
    }
    // Registers all three actions. Repeated calls pass identical values, which the check for no
    // further signals relies on. The key code and modifiers of the recorded shortcut are what the
    // grabber is expected to hold.
    void registerDefaults(std::optional<RecordedShortcut> correct = RecordedShortcut(8, 0x1800, "C")) {
        hotKeys->registerShortcuts(GlobalShortcut::optionSpace, GlobalShortcut::controlCommandV, correct);
    }
};

TEST_F(GlobalHotKeysTest, RegistersTheChosenCombinationsAndNothingForOff) {
    registerDefaults();
    EXPECT_EQ(grabber->held, (std::map<Action, KeyCombination>{{Action::toggleDictation, {49, 0x800}},
                                                               {Action::pasteLast, {9, 0x1100}},
                                                               {Action::correctLast, {8, 0x1800}}}));
    // A registration replaces the earlier set as a whole: the two actions without a combination
    // are released, and pasteLast moves from its old combination to the new one.
    hotKeys->registerShortcuts(GlobalShortcut::off, GlobalShortcut::commandShiftV, std::nullopt);
    EXPECT_EQ(grabber->held, (std::map<Action, KeyCombination>{{Action::pasteLast, {9, 0x300}}}));
    EXPECT_FALSE(hotKeys->isRegistered(Action::toggleDictation));
    EXPECT_TRUE(hotKeys->failed().empty());
}

TEST_F(GlobalHotKeysTest, ATakenCombinationFailsWithTheTextSettingsShows) {
    // Has to be set before registering, because the grabber refuses a taken combination at that
    // moment. Two of the three defaults are blocked here.
    grabber->taken = {{49, 0x800}, {8, 0x1800}};
    QSignalSpy changed(hotKeys.get(), &GlobalHotKeys::failedChanged);
    registerDefaults();
    EXPECT_EQ(hotKeys->failed(), (std::set<Action>{Action::toggleDictation, Action::correctLast}));
    EXPECT_EQ(hotKeys->failedNames(), (QStringList{"toggleDictation", "correctLast"}));
    EXPECT_TRUE(hotKeys->isRegistered(Action::pasteLast)); // the others are unaffected
    // The numbers 1, 2 and 3 stand for toggleDictation, pasteLast and correctLast. A preset ends
    // in "pick another", the recorded shortcut in "record another", and an action that has not
    // failed gives an empty text.
    EXPECT_EQ(hotKeys->failureText(1), QStringLiteral("Alt+Space is taken by another app — pick another"));
    EXPECT_EQ(hotKeys->failureText(3), QStringLiteral("Ctrl+Alt+C is taken by another app — record another"));
    EXPECT_EQ(hotKeys->failureText(2), QString());
    // One signal for each action that failed, not one for the whole registration.
    EXPECT_EQ(changed.count(), 2);
    // Registering the same again changes nothing observable.
    registerDefaults();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(GlobalHotKeysTest, TurningAFailedShortcutOffClearsTheFailure) {
    grabber->taken = {{9, 0x1100}};
    registerDefaults();
    ASSERT_EQ(hotKeys->failed(), (std::set<Action>{Action::pasteLast}));
    // An action that is off asks for nothing, so its old failure must not outlive the setting,
    // even though the combination is still taken.
    hotKeys->registerShortcuts(GlobalShortcut::optionSpace, GlobalShortcut::off, std::nullopt);
    EXPECT_TRUE(hotKeys->failed().empty());
    EXPECT_FALSE(grabber->held.count(Action::pasteLast));
}

TEST_F(GlobalHotKeysTest, PausingReleasesEverythingAndKeepsTheFailuresUntilResumed) {
    grabber->taken = {{9, 0x1100}};
    registerDefaults();
    QSignalSpy paused(hotKeys.get(), &GlobalHotKeys::pausedChanged);
    hotKeys->setPaused(true);
    EXPECT_TRUE(grabber->held.empty());
    // Pausing empties what the grabber holds but is no new attempt, so the last known failure
    // stays visible.
    EXPECT_EQ(hotKeys->failed(), (std::set<Action>{Action::pasteLast}));
    hotKeys->setPaused(true); // no change, no signal
    EXPECT_EQ(paused.count(), 1);

    // Meanwhile the other program let go of Ctrl+Super+V: resuming takes all three again.
    grabber->taken.clear();
    // Resuming tries every action again, including the one that failed before. That is why three
    // are held although only two were before the pause.
    hotKeys->setPaused(false);
    EXPECT_EQ(grabber->held.size(), 3u);
    EXPECT_TRUE(hotKeys->failed().empty());
}

TEST_F(GlobalHotKeysTest, PressesReachOnActionAfterTheBackendReturns) {
    registerDefaults();
    std::vector<Action> actions;
    hotKeys->onAction = [&](Action a) { actions.push_back(a); };
    // The press is passed on through the event loop: the list is still empty when press() returns
    // and fills once the events are processed. A direct call would fail the first check.
    grabber->press(Action::pasteLast);
    EXPECT_TRUE(actions.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(actions, (std::vector<Action>{Action::pasteLast}));
}

TEST_F(GlobalHotKeysTest, ALateRefusalFailsTheActionOnlyWhileItIsStillHeld) {
    registerDefaults();
    // The registration had looked successful. The later refusal moves the action from registered
    // to failed.
    grabber->refuseLater(Action::toggleDictation, "portal refused (1)");
    EXPECT_EQ(hotKeys->failed(), (std::set<Action>{Action::toggleDictation}));
    EXPECT_FALSE(hotKeys->isRegistered(Action::toggleDictation));

    // Releases pasteLast before the answer about it arrives. Without the check that the action is
    // still held, this refusal would mark a shortcut that is switched off as failed.
    hotKeys->registerShortcuts(GlobalShortcut::optionSpace, GlobalShortcut::off, std::nullopt);
    grabber->refuseLater(Action::pasteLast, "portal refused (1)"); // an answer about a released action
    EXPECT_FALSE(hotKeys->failed().count(Action::pasteLast));
}

} // namespace
