// The dictation key monitor and the global shortcuts on a real X server (the headless session), driven by
// key events sent through XTest from a connection of the test's own, as a user's keyboard would: hold and
// release of each key choice, chords, auto-repeat, Sorvane's own synthetic keys, Escape kept from a real
// program (xev) only while captured, shortcuts with Caps Lock and Num Lock on, shortcuts other clients
// hold, and no grab left behind.
#include "app/dictation/DictationKeyMonitor.h"
#include "app/shortcuts/GlobalShortcuts.h"
#include "platform/OwnKeystrokes.h"
#include "platform/x11/X11ShortcutGrabber.h"
#include "platform/x11/X11KeyboardHook.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
#include <vector>

// Xlib's macros (None, Bool, Status) clash with GoogleTest and Qt: its headers come last.
// clang-format off
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

using sorvane::app::GlobalShortcuts;
using sorvane::app::DictationKeyMonitor;
using sorvane::core::GlobalShortcut;
using sorvane::core::DictationKey;
using sorvane::core::RecordedShortcut;
using sorvane::platform::OwnKeystrokes;
using sorvane::platform::X11ShortcutGrabber;
using sorvane::platform::X11KeyboardHook;
using Event = DictationKeyMonitor::Event;
using Action = GlobalShortcuts::Action;

namespace {

// Another X client: presses keys through XTest and tries grabs of its own.
class OtherClient {
public:
    OtherClient() : display_(XOpenDisplay(nullptr)) {}
    ~OtherClient() {
        if (display_) XCloseDisplay(display_);
    }
    Display* display() const { return display_; }
    unsigned keycode(KeySym sym) const { return XKeysymToKeycode(display_, sym); }

    void press(KeySym sym) { send(sym, true); }
    void release(KeySym sym) { send(sym, false); }
    void tap(KeySym sym) {
        press(sym);
        release(sym);
    }
    // Holds the keys in order, taps the last one, and lets go in reverse order.
    void chord(std::initializer_list<KeySym> keys) {
        std::vector<KeySym> held(keys);
        const KeySym last = held.back();
        held.pop_back();
        for (KeySym k : held)
            press(k);
        tap(last);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            release(*it);
    }
    // Grabs key+modifiers on the root window for each given lock state; the first error code (0 = taken
    // by nobody else).
    int grab(unsigned keycode, unsigned modifiers, const std::vector<unsigned>& locks) {
        static int firstError;
        firstError = Success;
        XSync(display_, False);
        auto previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
            if (firstError == Success) firstError = e->error_code;
            return 0;
        });
        for (unsigned l : locks)
            XGrabKey(display_, int(keycode), modifiers | l, DefaultRootWindow(display_), False, GrabModeAsync,
                     GrabModeAsync);
        XSync(display_, False);
        XSetErrorHandler(previous);
        return firstError;
    }
    void ungrabAll() {
        XUngrabKey(display_, AnyKey, AnyModifier, DefaultRootWindow(display_));
        XSync(display_, False);
    }
    // Exchanges what two keys mean, as a layout switch does.
    void swapKeys(unsigned a, unsigned b) {
        int perCode = 0;
        KeySym* ma = XGetKeyboardMapping(display_, KeyCode(a), 1, &perCode);
        std::vector<KeySym> symsA(ma, ma + perCode);
        XFree(ma);
        KeySym* mb = XGetKeyboardMapping(display_, KeyCode(b), 1, &perCode);
        std::vector<KeySym> symsB(mb, mb + perCode);
        XFree(mb);
        XChangeKeyboardMapping(display_, int(a), perCode, symsB.data(), 1);
        XChangeKeyboardMapping(display_, int(b), perCode, symsA.data(), 1);
        XSync(display_, False);
    }
    unsigned lockedModifiers() {
        XkbStateRec state;
        XkbGetState(display_, XkbUseCoreKbd, &state);
        return state.locked_mods;
    }

private:
    void send(KeySym sym, bool down) {
        XTestFakeKeyEvent(display_, keycode(sym), down, CurrentTime);
        XSync(display_, False);
    }
    Display* display_;
};

// Every Caps Lock and Num Lock state.
const std::vector<unsigned> allLocks = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

bool waitUntil(const std::function<bool()>& condition, int ms = 5000) {
    return QTest::qWaitFor(condition, ms);
}

struct DictationKeyOnX11 : ::testing::Test {
    OtherClient keyboard;
    OwnKeystrokes own;
    std::unique_ptr<DictationKeyMonitor> monitor;
    std::vector<Event> events;

    void SetUp() override {
        ASSERT_NE(keyboard.display(), nullptr) << "no X display";
        monitor = std::make_unique<DictationKeyMonitor>(std::make_unique<X11KeyboardHook>(own));
        monitor->onEvent = [this](Event e) { events.push_back(e); };
        ASSERT_TRUE(monitor->start());
    }
};

struct KeyCase {
    DictationKey key;
    KeySym keysym;
};

class DictationKeyChoices : public DictationKeyOnX11, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DictationKeyChoices, HoldingAndReleasingItIsReported) {
    monitor->setKey(GetParam().key);
    keyboard.press(GetParam().keysym);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events.front(), Event::pressed);
    keyboard.release(GetParam().keysym);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.back(), Event::released);
    // The keys of the other choices are no chords.
    const std::pair<DictationKey, KeySym> choices[] = {{DictationKey::menu, XK_Menu},
                                                    {DictationKey::rightAlt, XK_Alt_R},
                                                    {DictationKey::rightSuper, XK_Super_R},
                                                    {DictationKey::rightControl, XK_Control_R}};
    for (const auto& [key, keysym] : choices)
        if (key != GetParam().key) keyboard.tap(keysym);
    keyboard.press(GetParam().keysym);
    keyboard.release(GetParam().keysym);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 4; }));
    EXPECT_EQ(events, (std::vector<Event>{Event::pressed, Event::released, Event::pressed, Event::released}));
}

INSTANTIATE_TEST_SUITE_P(EachKey, DictationKeyChoices,
                         ::testing::Values(KeyCase{DictationKey::menu, XK_Menu},
                                           KeyCase{DictationKey::rightAlt, XK_Alt_R},
                                           KeyCase{DictationKey::rightAlt, XK_ISO_Level3_Shift},
                                           KeyCase{DictationKey::rightSuper, XK_Super_R},
                                           KeyCase{DictationKey::rightControl, XK_Control_R}),
                         [](const auto& info) { return std::string(XKeysymToString(info.param.keysym)); });

TEST_F(DictationKeyOnX11, AnotherKeyWhileHeldIsAChordAndShiftIsNot) {
    keyboard.press(XK_Control_R);
    keyboard.tap(XK_Shift_L);
    keyboard.tap(XK_a);
    keyboard.release(XK_Control_R);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events, (std::vector<Event>{Event::pressed, Event::chord, Event::released}));
}

TEST_F(DictationKeyOnX11, HoldingPastTheAutoRepeatDelayIsOnePressAndOneRelease) {
    keyboard.press(XK_Control_R);
    QTest::qWait(1200); // the server repeats a held key after 660 ms
    keyboard.press(XK_a);
    QTest::qWait(900);
    keyboard.release(XK_a);
    keyboard.release(XK_Control_R);
    ASSERT_TRUE(waitUntil([&] { return !events.empty() && events.back() == Event::released; }));
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), Event::pressed);
    for (std::size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ(events[i], Event::chord);
}

TEST_F(DictationKeyOnX11, SorvanesOwnSyntheticKeysAreIgnoredOtherProgramsCount) {
    // What the inserter does around a paste: announce, then send through XTest.
    const unsigned ctrl = keyboard.keycode(XK_Control_R);
    own.expect(ctrl, true);
    own.expect(ctrl, false);
    keyboard.tap(XK_Control_R);

    // xdotool is another program's XTest: the user's. The server delivers in order, so once its release
    // is here, the announced tap before it has been seen (and dropped) too.
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Control_R"),
                                              QStringLiteral("keyup"), QStringLiteral("Control_R")});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    ASSERT_TRUE(waitUntil([&] { return !events.empty() && events.back() == Event::released; }));
    EXPECT_EQ(events, (std::vector<Event>{Event::pressed, Event::released}));
    EXPECT_EQ(own.waiting(), 0u);
}

// xev, a real X program, in a focused window of its own; what it receives is what the user's focused
// application would receive.
class FocusedProgram {
public:
    bool start() {
        xev_.start(QStringLiteral("xev"), {QStringLiteral("-event"), QStringLiteral("keyboard")});
        if (!xev_.waitForStarted()) return false;
        static const QRegularExpression outer(QStringLiteral("Outer window is (0x[0-9a-f]+)"));
        QString window;
        (void)waitUntil([&] {
            output_ += QString::fromLocal8Bit(xev_.readAllStandardOutput());
            const auto m = outer.match(output_);
            if (m.hasMatch()) window = m.captured(1);
            return !window.isEmpty();
        });
        if (window.isEmpty()) return false;
        QProcess activate;
        activate.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                   QString::number(window.toULong(nullptr, 16))});
        return activate.waitForFinished(10000) && activate.exitCode() == 0;
    }
    ~FocusedProgram() {
        xev_.kill();
        xev_.waitForFinished();
    }
    // How many presses of the named keysym it has received so far.
    int presses(const char* keysymName) {
        output_ += QString::fromLocal8Bit(xev_.readAllStandardOutput());
        const QString needle = QStringLiteral(", %1)").arg(QLatin1String(keysymName));
        int count = 0;
        for (const QString& event : output_.split(QStringLiteral("\n\n")))
            if (event.startsWith(QStringLiteral("KeyPress")) && event.contains(needle)) ++count;
        return count;
    }

private:
    QProcess xev_;
    QString output_;
};

TEST_F(DictationKeyOnX11, EscapeIsKeptFromTheFocusedProgramOnlyWhileCaptured) {
    FocusedProgram xev;
    ASSERT_TRUE(xev.start());

    keyboard.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return xev.presses("Escape") == 1; }));
    EXPECT_TRUE(events.empty()); // not captured and the key not held: nothing to report

    monitor->setCapturingEscape(true);
    keyboard.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events.front(), Event::escape);
    keyboard.tap(XK_b); // a marker: once xev has it, it would have had the Escape before it
    ASSERT_TRUE(waitUntil([&] { return xev.presses("b") == 1; }));
    EXPECT_EQ(xev.presses("Escape"), 1);

    monitor->setCapturingEscape(false);
    keyboard.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return xev.presses("Escape") == 2; }));
    EXPECT_EQ(events.size(), 1u);
}

// Another client holds Ctrl+Shift+Escape (as some desktops bind it; openbox holds Alt+Escape): every other
// combination, Escape with the dictation key held among them, is still kept from the focused program.
TEST_F(DictationKeyOnX11, EscapeWithModifiersIsKeptWhenAnotherClientHoldsOneCombination) {
    FocusedProgram xev;
    ASSERT_TRUE(xev.start());
    OtherClient holder;
    const unsigned escape = holder.keycode(XK_Escape);
    ASSERT_EQ(holder.grab(escape, ControlMask | ShiftMask, allLocks), Success);
    monitor->setKey(DictationKey::rightControl);
    monitor->setCapturingEscape(true);

    keyboard.chord({XK_Escape});
    keyboard.chord({XK_Control_R, XK_Escape});
    keyboard.chord({XK_Shift_L, XK_Escape});
    keyboard.chord({XK_Super_L, XK_Escape});
    keyboard.tap(XK_b); // a marker: once xev has it, it would have had every Escape before it
    ASSERT_TRUE(waitUntil([&] { return xev.presses("b") == 1; }));
    EXPECT_EQ(xev.presses("Escape"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), Event::escape), 4);

    monitor->setCapturingEscape(false);
    holder.ungrabAll();
    EXPECT_EQ(holder.grab(escape, ControlMask, allLocks), Success) << "nothing left grabbed";
    holder.ungrabAll();
}

TEST_F(DictationKeyOnX11, StoppingLeavesNoGrabBehind) {
    OtherClient other;
    const unsigned escape = other.keycode(XK_Escape);
    monitor->setCapturingEscape(true);
    EXPECT_EQ(other.grab(escape, 0, {0}), BadAccess); // held by the monitor now
    monitor->stop();
    EXPECT_EQ(other.grab(escape, 0, allLocks), Success);
    other.ungrabAll();
    // Started again, it takes Escape back as it was asked to.
    ASSERT_TRUE(monitor->start());
    EXPECT_EQ(other.grab(escape, 0, {0}), BadAccess);
}

struct GlobalShortcutsOnX11 : ::testing::Test {
    OtherClient keyboard;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::vector<Action> actions;

    void SetUp() override {
        ASSERT_NE(keyboard.display(), nullptr) << "no X display";
        shortcuts = std::make_unique<GlobalShortcuts>(std::make_unique<X11ShortcutGrabber>());
        shortcuts->onAction = [this](Action a) { actions.push_back(a); };
    }
    void TearDown() override {
        // Leave the locks as found for the next test.
        const unsigned locked = keyboard.lockedModifiers();
        if (locked & LockMask) keyboard.tap(XK_Caps_Lock);
        if (locked & Mod2Mask) keyboard.tap(XK_Num_Lock);
    }
    void registerOthers() {
        shortcuts->registerShortcuts(GlobalShortcut::controlOptionSpace, GlobalShortcut::commandShiftV,
                                   RecordedShortcut(8, 0x1800, "C"));
    }
};

TEST_F(GlobalShortcutsOnX11, EachShortcutReachesItsAction) {
    registerOthers();
    ASSERT_TRUE(shortcuts->failed().empty()) << shortcuts->failedNames().join(',').toStdString();
    keyboard.chord({XK_Control_L, XK_Alt_L, XK_space});
    keyboard.chord({XK_Shift_L, XK_Super_L, XK_v});
    keyboard.chord({XK_Control_L, XK_Alt_L, XK_c});
    keyboard.chord({XK_Control_L, XK_space}); // not a registered combination
    ASSERT_TRUE(waitUntil([&] { return actions.size() >= 3; }));
    QTest::qWait(100);
    EXPECT_EQ(actions,
              (std::vector<Action>{Action::toggleDictation, Action::pasteLast, Action::correctLast}));
}

TEST_F(GlobalShortcutsOnX11, ShortcutsWorkWithCapsLockAndNumLockOn) {
    registerOthers();
    keyboard.tap(XK_Caps_Lock);
    ASSERT_TRUE(keyboard.lockedModifiers() & LockMask);
    keyboard.chord({XK_Control_L, XK_Alt_L, XK_space});
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 1; }));
    keyboard.tap(XK_Num_Lock);
    ASSERT_TRUE(keyboard.lockedModifiers() & Mod2Mask);
    keyboard.chord({XK_Shift_L, XK_Super_L, XK_v});
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 2; }));
    EXPECT_EQ(actions, (std::vector<Action>{Action::toggleDictation, Action::pasteLast}));
}

TEST_F(GlobalShortcutsOnX11, AHeldShortcutActsOnce) {
    registerOthers();
    keyboard.press(XK_Control_L);
    keyboard.press(XK_Alt_L);
    keyboard.press(XK_space);
    QTest::qWait(1200); // past the auto-repeat delay
    keyboard.release(XK_space);
    keyboard.chord({XK_space}); // pressed again while the modifiers are still down: a second press
    keyboard.release(XK_Alt_L);
    keyboard.release(XK_Control_L);
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 2; }));
    QTest::qWait(100);
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(GlobalShortcutsOnX11, ShortcutsOtherClientsHoldAreReportedAsTaken) {
    OtherClient other;
    ASSERT_EQ(other.grab(other.keycode(XK_v), ControlMask | Mod4Mask, {0}), Success);
    // Alt+Space is held by the window manager (openbox keeps it for its window menu).
    shortcuts->registerShortcuts(GlobalShortcut::optionSpace, GlobalShortcut::controlCommandV,
                               RecordedShortcut(8, 0x1800, "C"));
    EXPECT_EQ(shortcuts->failed(), (std::set<Action>{Action::toggleDictation, Action::pasteLast}));
    EXPECT_EQ(shortcuts->failureText(2), QStringLiteral("Ctrl+Super+V is taken by another app — pick another"));
    EXPECT_EQ(shortcuts->failureText(1), QStringLiteral("Alt+Space is taken by another app — pick another"));
    EXPECT_TRUE(shortcuts->isRegistered(Action::correctLast));
    // A refused combination keeps nothing: the other lock states are free for their owner.
    other.ungrabAll();
    EXPECT_EQ(other.grab(other.keycode(XK_v), ControlMask | Mod4Mask, allLocks), Success);
    keyboard.chord({XK_Control_L, XK_Alt_L, XK_c});
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 1; }));
    EXPECT_EQ(actions.front(), Action::correctLast);
}

TEST_F(GlobalShortcutsOnX11, ShortcutsFollowTheirKeyToANewKeyCode) {
    registerOthers();
    OtherClient other;
    const unsigned v = other.keycode(XK_v), k = other.keycode(XK_k);
    other.swapKeys(v, k);
    struct Restore {
        OtherClient& client;
        unsigned a, b;
        ~Restore() { client.swapKeys(a, b); }
    } restore{other, v, k};
    // Once the grab has moved, the key code that now means V is taken.
    ASSERT_TRUE(waitUntil([&] {
        if (other.grab(k, ShiftMask | Mod4Mask, {0}) == BadAccess) return true;
        other.ungrabAll();
        return false;
    }));
    keyboard.press(XK_Shift_L);
    keyboard.press(XK_Super_L);
    XTestFakeKeyEvent(keyboard.display(), k, True, CurrentTime);
    XTestFakeKeyEvent(keyboard.display(), k, False, CurrentTime);
    keyboard.release(XK_Super_L);
    keyboard.release(XK_Shift_L);
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 1; }));
    EXPECT_EQ(actions.front(), Action::pasteLast);
}

TEST_F(GlobalShortcutsOnX11, PausingAndDestroyingLeaveTheKeysToOthers) {
    registerOthers();
    OtherClient other;
    const unsigned space = other.keycode(XK_space), c = other.keycode(XK_c), v = other.keycode(XK_v);
    EXPECT_EQ(other.grab(space, ControlMask | Mod1Mask, {0}), BadAccess);

    shortcuts->setPaused(true);
    EXPECT_EQ(other.grab(space, ControlMask | Mod1Mask, allLocks), Success);
    other.ungrabAll();
    shortcuts->setPaused(false);
    EXPECT_TRUE(shortcuts->failed().empty());
    keyboard.chord({XK_Control_L, XK_Alt_L, XK_space});
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 1; }));

    shortcuts.reset();
    EXPECT_EQ(other.grab(space, ControlMask | Mod1Mask, allLocks), Success);
    EXPECT_EQ(other.grab(v, ShiftMask | Mod4Mask, allLocks), Success);
    EXPECT_EQ(other.grab(c, ControlMask | Mod1Mask, allLocks), Success);
}

} // namespace
