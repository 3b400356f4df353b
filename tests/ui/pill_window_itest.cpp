// The pill's window under a real window manager (the headless session's openbox): another program's
// text field keeps the keyboard focus while the pill shows and while it is clicked, typing still reaches
// that field, the window stays out of task bars and window switchers, sits at the bottom centre of the
// screen and is hidden while idle.
#include "platform/x11/X11WindowHints.h"
#include "ui/pill/PillController.h"
#include "view_harness.h"
#include "support/DictationStates.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sorvane::ui;
using State = sorvane::core::DictationState;
using Case = State::Case;
using Outcome = sorvane::core::InsertionOutcome::Case;
namespace states = sorvane::testing::states;
using sorvane::testing::ViewHarness;

namespace {

// Names zenity's window, finds it again and is the focused name the checks expect, so changing the
// title here keeps the three in step.
const QString fieldTitle = QStringLiteral("Sorvane focus test");

// Exit code and error output are dropped: a tool that is missing, fails or overruns ten seconds
// gives an empty or partial string, and it is the caller's comparison that then fails.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Asks the X server, because the focus belongs to another process and Qt knows just its own
// windows.
QString focusedWindowName() {
    return run("xdotool", {"getwindowfocus", "getwindowname"});
}

// The pill is built from the model, the engine and the hints, so it stays declared after them:
// members are built from top to bottom and destroyed in reverse.
struct PillWindowTest : ::testing::Test {
    ViewHarness harness;
    PillModel model;
    sorvane::platform::X11WindowHints hints;
    PillController pill{model, harness.engine, hints};
    QProcess field;

    void SetUp() override {
        // A text field of another program, focused.
        field.start("zenity", {"--entry", "--title", fieldTitle, "--text", "Type here"});
        ASSERT_TRUE(field.waitForStarted());
        // Blocks until a window with the title exists. Having the focus is a separate, later step,
        // hence the poll that follows.
        run("xdotool", {"search", "--sync", "--name", fieldTitle});
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindowName() == fieldTitle; }, 10000));
    }
    // Ends a dialog that no Return has closed, so that the next test does not find two windows
    // with the same title.
    void TearDown() override {
        field.kill();
        field.waitForFinished();
    }

    // A failed ASSERT in here returns from this helper, not from the test that called it. The
    // extra 300 ms give the window manager time to move the focus, so a pill that took it would be
    // noticed by the checks afterwards.
    void show(const State& state) {
        model.setState(state);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pill.window()));
        QTest::qWait(300);
    }
    QString windowId() { return QString::number(pill.window().winId()); }
    // Clicks the middle of a pill item with the real pointer.
    void clickWithPointer(const char* name) {
        QQuickItem* item = pill.view().findChild<QQuickItem*>(name);
        ASSERT_TRUE(item) << name;
        // The item's centre goes from item to scene to screen coordinates, since xdotool moves the
        // pointer relative to the screen.
        const QPoint global = pill.window().mapToGlobal(
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        run("xdotool",
            {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
    }
};

TEST_F(PillWindowTest, TheFocusedFieldKeepsTheFocusAndItsTyping) {
    QSignalSpy stops(&model, &PillModel::stopRequested);
    show(states::listening(QDateTime::currentDateTimeUtc()));
    EXPECT_TRUE(pill.window().isVisible());
    EXPECT_EQ(focusedWindowName(), fieldTitle);
    EXPECT_FALSE(pill.window().isActive());

    // No window is named, so the keys go to whichever one has the focus.
    run("xdotool", {"type", "--delay", "30", "hello"});
    clickWithPointer("pill.stop");
    // The click travels through the X server and comes back as an event, so the signal needs a
    // running event loop to arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stops.size() == 1; }, 5000));
    EXPECT_EQ(focusedWindowName(), fieldTitle) << "a click on the pill leaves the focus where it was";
    show(states::done(Outcome::inserted));
    run("xdotool", {"type", "--delay", "30", " pill"});
    // Return accepts the dialog, and zenity prints the entry's text as it exits. Its output
    // therefore shows what the field received before and after the click: "hello" and " pill".
    run("xdotool", {"key", "Return"});
    ASSERT_TRUE(field.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(field.readAllStandardOutput()).trimmed(), "hello pill");
}

TEST_F(PillWindowTest, StaysOutOfTaskBarsAndWindowSwitchers) {
    show(State::transcribing());
    const QString type = run("xprop", {"-id", windowId(), "_NET_WM_WINDOW_TYPE"});
    EXPECT_TRUE(type.contains("_NET_WM_WINDOW_TYPE_UTILITY")) << type.toStdString();
    const QString state = run("xprop", {"-id", windowId(), "_NET_WM_STATE"});
    for (const char* atom : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
        EXPECT_TRUE(state.contains(atom)) << atom << " in " << state.toStdString();
    // This hint tells the window manager not to hand the keyboard to the window.
    const QString hints = run("xprop", {"-id", windowId(), "WM_HINTS"});
    EXPECT_TRUE(hints.contains("input focus: False")) << hints.toStdString();

    // The window manager's switcher passes over it.
    for (int i = 0; i < 3; ++i) {
        run("xdotool", {"key", "alt+Tab"});
        QTest::qWait(200);
        EXPECT_EQ(focusedWindowName(), fieldTitle);
    }
    EXPECT_FALSE(pill.window().isActive());
}

TEST_F(PillWindowTest, BottomCentreOfTheScreenAndHiddenWhileIdle) {
    show(State::error("No microphone"));
    const QString info = run("xwininfo", {"-id", windowId()});
    // 460 plus half of the width 360 is 640, the middle of a screen 1280 wide. The bottom edge
    // lies at 952 + 64 = 1016. These numbers depend on the session's screen size.
    EXPECT_TRUE(info.contains("Absolute upper-left X:  460")) << info.toStdString();
    EXPECT_TRUE(info.contains("Absolute upper-left Y:  952")) << info.toStdString();
    EXPECT_TRUE(info.contains("Width: 360")) << info.toStdString();
    EXPECT_TRUE(info.contains("Height: 64")) << info.toStdString();

    model.setState(State::idle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pill.window().isVisible(); }, 5000));
    // Qt's own flag can change before the X server has unmapped the window, so the server is asked
    // as well.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return run("xwininfo", {"-id", windowId()}).contains("IsUnMapped");
        },
        5000));

    // The idle pill: shown at once, and a click on its bar asks for a dictation.
    QSignalSpy starts(&model, &PillModel::startRequested);
    pill.setShowWhileIdle(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pill.window()));
    QTest::qWait(300);
    clickWithPointer("pill.idle");
    EXPECT_TRUE(QTest::qWaitFor([&] { return starts.size() == 1; }, 5000));
    EXPECT_EQ(focusedWindowName(), fieldTitle);
    pill.setShowWhileIdle(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pill.window().isVisible(); }, 5000));
}

} // namespace
