// The dictation key monitor's reading of key transitions: press and release of the chosen key, repeats,
// chords, Escape while captured, and a key change while the old key is held.
#include "app/dictation/DictationKeyMonitor.h"
#include "support/FakeKeyboard.h"

#include <gtest/gtest.h>
#include <vector>

using sorvane::app::DictationKeyMonitor;
using sorvane::core::DictationKey;
namespace DictationKeys = sorvane::core::DictationKeys;
using sorvane::platform::KeyRole;
using sorvane::testing::FakeKeyboardHook;
using Event = DictationKeyMonitor::Event;

namespace {

struct DictationKeyMonitorTest : ::testing::Test {
    FakeKeyboardHook* hook = nullptr;
    std::unique_ptr<DictationKeyMonitor> monitor;
    std::vector<Event> events;

    void SetUp() override {
        auto h = std::make_unique<FakeKeyboardHook>();
        hook = h.get();
        monitor = std::make_unique<DictationKeyMonitor>(std::move(h));
        monitor->onEvent = [this](Event e) { events.push_back(e); };
        monitor->setKey(DictationKey::rightControl);
        ASSERT_TRUE(monitor->start());
    }
};

struct KeyChoice {
    DictationKey key;
    KeyRole role;
};

class DictationKeyMonitorKeys : public DictationKeyMonitorTest, public ::testing::WithParamInterface<KeyChoice> {};

TEST_P(DictationKeyMonitorKeys, ReportsItsPressAndReleaseAndIgnoresTheOtherChoices) {
    monitor->setKey(GetParam().key);
    for (KeyRole other : {KeyRole::menu, KeyRole::rightAlt, KeyRole::rightSuper, KeyRole::rightControl}) {
        if (other == GetParam().role) continue;
        hook->press(other);
        hook->release(other);
    }
    EXPECT_TRUE(events.empty());
    hook->press(GetParam().role);
    EXPECT_TRUE(monitor->isDown());
    hook->press(GetParam().role); // auto-repeat
    hook->release(GetParam().role);
    hook->release(GetParam().role); // a second release reports nothing
    EXPECT_EQ(events, (std::vector<Event>{Event::pressed, Event::released}));
    EXPECT_FALSE(monitor->isDown());
}

INSTANTIATE_TEST_SUITE_P(EachKey, DictationKeyMonitorKeys,
                         ::testing::Values(KeyChoice{DictationKey::menu, KeyRole::menu},
                                           KeyChoice{DictationKey::rightAlt, KeyRole::rightAlt},
                                           KeyChoice{DictationKey::rightSuper, KeyRole::rightSuper},
                                           KeyChoice{DictationKey::rightControl, KeyRole::rightControl}),
                         [](const auto& info) { return std::string(DictationKeys::rawValue(info.param.key)); });

TEST_F(DictationKeyMonitorTest, OrdinaryKeysWhileHeldAreChordsAndModifiersAreNot) {
    hook->press(KeyRole::other); // not held yet
    hook->release(KeyRole::other);
    hook->press(KeyRole::rightControl);
    hook->press(KeyRole::modifier); // Shift with the dictation key
    hook->press(KeyRole::rightAlt);
    hook->press(KeyRole::other);
    hook->press(KeyRole::other); // its auto-repeat is a chord again
    hook->release(KeyRole::other);
    hook->press(KeyRole::menu);   // the Menu key is an ordinary key when it is not the dictation key
    hook->press(KeyRole::escape); // Escape while not captured is an ordinary key too
    hook->release(KeyRole::rightControl);
    EXPECT_EQ(events, (std::vector<Event>{Event::pressed, Event::chord, Event::chord, Event::chord,
                                          Event::chord, Event::released}));
}

TEST_F(DictationKeyMonitorTest, EscapeIsReportedAndGrabbedOnlyWhileCaptured) {
    hook->press(KeyRole::escape);
    EXPECT_TRUE(events.empty());
    monitor->setCapturingEscape(true);
    EXPECT_TRUE(hook->escapeGrabbed);
    hook->press(KeyRole::escape);
    hook->release(KeyRole::escape);
    hook->press(KeyRole::rightControl);
    hook->press(KeyRole::escape); // with the key held it is still Escape, not a chord
    monitor->setCapturingEscape(false);
    EXPECT_FALSE(hook->escapeGrabbed);
    EXPECT_EQ(events, (std::vector<Event>{Event::escape, Event::pressed, Event::escape}));
}

TEST_F(DictationKeyMonitorTest, ChangingTheKeyWhileHeldKeepsItDownUntilTheNewKeyGoesUpAndDown) {
    hook->press(KeyRole::rightControl);
    monitor->setKey(DictationKey::rightAlt);
    hook->release(KeyRole::rightControl); // no longer the watched key: nothing
    EXPECT_TRUE(monitor->isDown());
    hook->press(KeyRole::rightAlt); // already down as far as the monitor knows
    hook->release(KeyRole::rightAlt);
    hook->press(KeyRole::rightAlt);
    EXPECT_EQ(events, (std::vector<Event>{Event::pressed, Event::released, Event::pressed}));
}

TEST_F(DictationKeyMonitorTest, StopForgetsTheHeldKeyAndStartReportsTheHooksAnswer) {
    hook->press(KeyRole::rightControl);
    monitor->stop();
    EXPECT_FALSE(monitor->isDown());
    EXPECT_FALSE(monitor->isRunning());
    hook->startResult = false;
    EXPECT_FALSE(monitor->start());
    hook->startResult = true;
    EXPECT_TRUE(monitor->start());
    hook->press(KeyRole::rightControl);
    EXPECT_EQ(events, (std::vector<Event>{Event::pressed, Event::pressed}));
}

} // namespace
