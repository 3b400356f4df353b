// The dictation key monitor's reading of key transitions: press and release of the chosen key, repeats,
// chords, Escape while captured, and a key change while the old key is held.
#include "app/dictation/HotkeyMonitor.h"
#include "support/FakeKeyboard.h"

#include <gtest/gtest.h>
#include <vector>

using sorvane::app::HotkeyMonitor;
using sorvane::core::HotkeyKey;
namespace HotkeyKeys = sorvane::core::HotkeyKeys;
using sorvane::platform::KeyRole;
using sorvane::testing::FakeKeyboardHook;
using Event = HotkeyMonitor::Event;

namespace {

struct HotkeyMonitorTest : ::testing::Test {
    FakeKeyboardHook* hook = nullptr;
    std::unique_ptr<HotkeyMonitor> monitor;
    std::vector<Event> events;

    void SetUp() override {
        auto h = std::make_unique<FakeKeyboardHook>();
        hook = h.get();
        monitor = std::make_unique<HotkeyMonitor>(std::move(h));
        monitor->onEvent = [this](Event e) { events.push_back(e); };
        monitor->setKey(HotkeyKey::rightControl);
        ASSERT_TRUE(monitor->start());
    }
};

struct KeyChoice {
    HotkeyKey key;
    KeyRole role;
};

class HotkeyMonitorKeys : public HotkeyMonitorTest, public ::testing::WithParamInterface<KeyChoice> {};

TEST_P(HotkeyMonitorKeys, ReportsItsPressAndReleaseAndIgnoresTheOtherChoices) {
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

INSTANTIATE_TEST_SUITE_P(EachKey, HotkeyMonitorKeys,
                         ::testing::Values(KeyChoice{HotkeyKey::fn, KeyRole::menu},
                                           KeyChoice{HotkeyKey::rightOption, KeyRole::rightAlt},
                                           KeyChoice{HotkeyKey::rightCommand, KeyRole::rightSuper},
                                           KeyChoice{HotkeyKey::rightControl, KeyRole::rightControl}),
                         [](const auto& info) { return std::string(HotkeyKeys::rawValue(info.param.key)); });

TEST_F(HotkeyMonitorTest, OrdinaryKeysWhileHeldAreChordsAndModifiersAreNot) {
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

TEST_F(HotkeyMonitorTest, EscapeIsReportedAndGrabbedOnlyWhileCaptured) {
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

TEST_F(HotkeyMonitorTest, ChangingTheKeyWhileHeldKeepsItDownUntilTheNewKeyGoesUpAndDown) {
    hook->press(KeyRole::rightControl);
    monitor->setKey(HotkeyKey::rightOption);
    hook->release(KeyRole::rightControl); // no longer the watched key: nothing
    EXPECT_TRUE(monitor->isDown());
    hook->press(KeyRole::rightAlt); // already down as far as the monitor knows
    hook->release(KeyRole::rightAlt);
    hook->press(KeyRole::rightAlt);
    EXPECT_EQ(events, (std::vector<Event>{Event::pressed, Event::released, Event::pressed}));
}

TEST_F(HotkeyMonitorTest, StopForgetsTheHeldKeyAndStartReportsTheHooksAnswer) {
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
