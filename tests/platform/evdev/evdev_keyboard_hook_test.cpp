// The evdev keyboard reader fed through pipes with the event streams a keyboard sends: scan codes and
// reports around every key, the kernel's auto-repeat, events split across reads, dropped events, mouse
// buttons, and a keyboard that goes away while a key is held.
#include "platform/evdev/EvdevKeyboardHook.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>
#include <vector>

using sorvane::platform::EvdevKeyboardHook;
using sorvane::platform::KeyRole;
using sorvane::platform::KeyTransition;

namespace {

input_event ev(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    // The braces zero the whole struct, so the time stamp, which is not set here, has a defined
    // value.
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

// What a keyboard sends for one key transition: the scan code, the key, a report.
std::vector<input_event> key(std::uint16_t code, std::int32_t value, std::int32_t scan) {
    // value follows the kernel's convention: 1 for a press, 2 for auto-repeat, 0 for a release.
    return {ev(EV_MSC, MSC_SCAN, scan), ev(EV_KEY, code, value), ev(EV_SYN, SYN_REPORT, 0)};
}

// Taking a by value lets the chained sums in the tests build one stream without changing their
// parts.
std::vector<input_event> operator+(std::vector<input_event> a, const std::vector<input_event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Feeds a hook through a pipe in place of a keyboard: the test writes raw events at one end, the
// hook reads the other from the Qt event loop, and every transition it reports lands in seen.
// Nothing arrives until the loop runs, so a test has to wait before it looks.
struct EvdevStream : ::testing::Test {
    // The folder does not exist, so no real keyboard on the machine can add events.
    EvdevKeyboardHook hook{QStringLiteral("/nonexistent")};
    std::vector<KeyTransition> seen;
    // -1 means already closed, which keeps TearDown from closing a descriptor twice.
    int writeEnd = -1;

    void SetUp() override {
        hook.setReceiver([this](const KeyTransition& t) { seen.push_back(t); });
        int fds[2];
        // The hook runs on the same thread as the test, so a read from an empty pipe must return
        // at once instead of blocking.
        ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        hook.addDevice(fds[0]);
        writeEnd = fds[1];
    }
    void TearDown() override {
        if (writeEnd >= 0) ::close(writeEnd);
    }
    // A short write fails the check, since the stream would then end in the middle of an event.
    void send(const void* data, std::size_t size) { ASSERT_EQ(::write(writeEnd, data, size), ssize_t(size)); }
    void send(const std::vector<input_event>& events) {
        send(events.data(), events.size() * sizeof(input_event));
    }
    // Runs the event loop until n transitions arrived (or a while passed).
    void waitFor(std::size_t n) {
        (void)QTest::qWaitFor([&] { return seen.size() >= n; }, 5000);
        // Handles what is still pending after the n-th transition, so that a surplus one shows up
        // in the comparison that follows.
        QCoreApplication::processEvents();
    }
};

TEST(EvdevRoles, TheDictationKeysEscapeAndModifiersAreToldApart) {
    struct Case {
        std::uint16_t code;
        KeyRole role;
    };
    // The right-hand Ctrl and Super have roles of their own, while their left-hand twins are plain
    // modifiers.
    for (const Case& c :
         {Case{KEY_COMPOSE, KeyRole::menu}, Case{KEY_RIGHTALT, KeyRole::rightAlt},
          Case{KEY_RIGHTMETA, KeyRole::rightSuper}, Case{KEY_RIGHTCTRL, KeyRole::rightControl},
          Case{KEY_ESC, KeyRole::escape}, Case{KEY_LEFTCTRL, KeyRole::modifier},
          Case{KEY_LEFTSHIFT, KeyRole::modifier}, Case{KEY_CAPSLOCK, KeyRole::modifier},
          Case{KEY_LEFTMETA, KeyRole::modifier}, Case{KEY_A, KeyRole::other}, Case{KEY_F5, KeyRole::other}})
        EXPECT_EQ(EvdevKeyboardHook::role(c.code), c.role) << c.code;
}

TEST_F(EvdevStream, AHeldDictationKeyWithAutoRepeatAndAChord) {
    // Right Ctrl held past the repeat delay, A pressed and released meanwhile, then Right Ctrl let go.
    send(key(KEY_RIGHTCTRL, 1, 0x70000e4) + key(KEY_RIGHTCTRL, 2, 0x70000e4) +
         key(KEY_RIGHTCTRL, 2, 0x70000e4) + key(KEY_A, 1, 0x70004) + key(KEY_A, 0, 0x70004) +
         key(KEY_RIGHTCTRL, 0, 0x70000e4));
    // Eighteen raw events give six transitions, as scan codes and reports produce none.
    waitFor(6);
    // Auto-repeat is passed on as further presses, so a receiver has to expect several downs
    // before one up.
    EXPECT_EQ(seen, (std::vector<KeyTransition>{{KeyRole::rightControl, true},
                                                {KeyRole::rightControl, true},
                                                {KeyRole::rightControl, true},
                                                {KeyRole::other, true},
                                                {KeyRole::other, false},
                                                {KeyRole::rightControl, false}}));
}

TEST_F(EvdevStream, AnEventSplitAcrossReadsArrivesOnceComplete) {
    const auto events = key(KEY_ESC, 1, 0x70029);
    const auto* bytes = reinterpret_cast<const char*>(events.data());
    // With 24-byte events this is 36 bytes: the whole scan code event and half of the key event.
    const std::size_t half = sizeof(input_event) + sizeof(input_event) / 2; // inside the key event
    send(bytes, half);
    // Gives the loop time to read the first part, so the pieces really arrive in separate reads.
    QTest::qWait(50);
    EXPECT_TRUE(seen.empty());
    send(bytes + half, events.size() * sizeof(input_event) - half);
    waitFor(1);
    EXPECT_EQ(seen, (std::vector<KeyTransition>{{KeyRole::escape, true}}));
}

TEST_F(EvdevStream, MouseButtonsAreNoKeysAndDroppedEventsAreSkippedUpToTheNextReport) {
    // The report in the last event ends the skipped stretch, so neither the press nor the release
    // of B may appear.
    send({ev(EV_KEY, BTN_LEFT, 1), ev(EV_SYN, SYN_REPORT, 0), ev(EV_SYN, SYN_DROPPED, 0),
          ev(EV_KEY, KEY_B, 1), ev(EV_KEY, KEY_B, 0), ev(EV_SYN, SYN_REPORT, 0)});
    // A key after that report must be seen again, which shows that skipping has stopped.
    send(key(KEY_COMPOSE, 1, 0x70065));
    waitFor(1);
    EXPECT_EQ(seen, (std::vector<KeyTransition>{{KeyRole::menu, true}}));
}

TEST_F(EvdevStream, AKeyboardThatGoesAwayReleasesItsHeldKeys) {
    // Shift is already up when the pipe closes, so Right Alt is the one key left to release.
    send(key(KEY_RIGHTALT, 1, 0x700e6) + key(KEY_LEFTSHIFT, 1, 0x700e1) + key(KEY_LEFTSHIFT, 0, 0x700e1));
    waitFor(3);
    ::close(writeEnd);
    writeEnd = -1;
    // The fourth transition has no event behind it: the hook makes it up when it meets the end of
    // the stream.
    waitFor(4);
    EXPECT_EQ(seen.back(), (KeyTransition{KeyRole::rightAlt, false}));
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(hook.deviceCount(), 0u);
}

TEST_F(EvdevStream, AReceiverMayStopTheHookInTheMiddleOfARead) {
    // Replaces the fixture's receiver, so the hook is stopped from inside its own callback.
    hook.setReceiver([this](const KeyTransition& t) {
        seen.push_back(t);
        hook.stop();
    });
    // Both presses go out in one write, so A is already waiting when the first callback stops the
    // hook.
    send(key(KEY_RIGHTCTRL, 1, 0x70000e4) + key(KEY_A, 1, 0x70004));
    waitFor(1);
    QTest::qWait(50);
    // The press of A must not be delivered once the hook has stopped.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(hook.isRunning());
    EXPECT_EQ(hook.deviceCount(), 0u);
}

TEST(EvdevDevices, AFolderWithoutReadableKeyboardsDoesNotStart) {
    sorvane::testing::TempFolder folder;
    EvdevKeyboardHook hook(QString::fromStdString(folder.path().string()));
    EXPECT_FALSE(EvdevKeyboardHook::anyReadable(QString::fromStdString(folder.path().string())));
    EXPECT_FALSE(hook.start());
    // A readable file named like a device is readable, but it is no keyboard.
    folder.write("event3", "");
    EXPECT_TRUE(EvdevKeyboardHook::anyReadable(QString::fromStdString(folder.path().string())));
    // Being able to open a file is enough for anyReadable, but start also needs a device that is a
    // keyboard.
    EXPECT_FALSE(hook.start());
    EXPECT_FALSE(hook.isRunning());
}

} // namespace
