// Keys into native Wayland windows in the Wayland session (headless sway): a native terminal that is
// not on the accessibility bus (foot, running a reader that writes every byte it receives to a file)
// gets a dictation through the real inserter, typed by the virtual keyboard, with the US and the German
// layout active; its paste chord pastes what the clipboard holds; XWayland's bridge does not hand this X
// client's clipboard (as the application's) to native programs, so the inserter's paste types there;
// XWayland's focus tells a native window from an X one. Every case checks that the text arrives exactly once
// and that the clipboard still holds the user's text as a native program sees it.

#include "../running_app.h"
#include "platform/wayland/VirtualKeyboard.h"
#include "platform/x11/XInputFocus.h"
#include "support/AwaitTask.h"
#include "support/RealInserter.h"
#include "support/TempFolder.h"
#include "wayland_session.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sorvane;
using namespace sorvane::testing;
using Outcome = core::InsertionOutcome;

namespace {

constexpr const char* usersClipboardText = "the user's own words";

// This process is an X client under XWayland, as the application is there (before QGuiApplication
// picks its platform): its clipboard reaches native programs through XWayland's bridge.
const bool onXWayland = qputenv("QT_QPA_PLATFORM", "xcb");

bool sway(const QStringList& args) {
    return runWithEvents("swaymsg", args).has_value();
}

// Gives the window (a native app id or an X class) the focus once sway has mapped it.
bool focus(const QString& window) {
    const bool native = window == "sorvane-reader";
    const QString criteria = native ? "[app_id=" + window + "]" : "[class=" + window + "]";
    return QTest::qWaitFor(
        [&] {
            if (!sway({criteria, "focus"})) return false;
            const auto node = focusedWindow();
            return node && (native ? (*node)["app_id"].toString()
                                   : (*node)["window_properties"].toObject()["class"].toString()) == window;
        },
        20000);
}

class WaylandKeysTest : public ::testing::Test {
protected:
    TempFolder scratch;
    std::unique_ptr<Program> owner;

    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) << "needs the Wayland session";
        // A native program holds the user's clipboard, as after copying there.
        owner = std::make_unique<Program>("wl-copy", QStringList{"--foreground", usersClipboardText});
        ASSERT_TRUE(
            QTest::qWaitFor([] { return waylandClipboard() == QByteArray(usersClipboardText); }, 10000));
    }
    void TearDown() override { sway({"input", "type:keyboard", "xkb_layout", "us"}); }

    QString path(const std::string& name) { return QString::fromStdString((scratch / name).string()); }

    // foot running a reader of raw bytes; waits until it reads and has the focus.
    std::unique_ptr<Program> footReader(const std::string& out) {
        const QString ready = path(out + ".ready");
        auto foot = std::make_unique<Program>(
            "foot", QStringList{"--app-id", "sorvane-reader", "sh", "-c",
                                "stty raw -echo; touch '" + ready + "'; exec cat > '" + path(out) + "'"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(ready); }, 20000));
        EXPECT_TRUE(focus("sorvane-reader"));
        return foot;
    }

    // Waits until the reader's file holds expected, then a moment more for anything that would follow
    // (a second copy); what it holds.
    QByteArray received(const std::string& out, const QByteArray& expected) {
        const auto read = [&] {
            QFile f(path(out));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        (void)QTest::qWaitFor([&] { return read().size() >= expected.size(); }, 10000);
        QTest::qWait(300);
        return read();
    }
};

// What a terminal in raw mode receives for the text: Return is a carriage return.
QByteArray asTyped(const QString& text) {
    return text.toUtf8().replace('\n', '\r');
}

struct LayoutCase {
    const char* layout;
};

class WaylandTyping : public WaylandKeysTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(WaylandTyping, DictationReachesNativeTerminalOnceOnAnyLayout) {
    ASSERT_TRUE(sway({"input", "type:keyboard", "xkb_layout", GetParam().layout}));
    // The inserter's virtual keyboard exists before the terminal starts, as in the application: the seat
    // of this session has no other keyboard, and a program binds its keyboard only once the seat has one.
    RealInserter real;
    const auto foot = footReader("typed.out");
    platform::XInputFocus xFocus;
    EXPECT_FALSE(xFocus.onXWindow()) << "a native window focused leaves XWayland's focus on none of its own";

    // Letters a German layout swaps (y, z) or puts behind AltGr (@, €, |, {), and some no layout has.
    const QString text = QString::fromUtf8("Zoë typed y=z @ 5€ | {ok} — grüße 😀\nnext line");
    const Outcome outcome = real.insert(text);
    EXPECT_EQ(outcome.kind, Outcome::pasted(std::nullopt).kind);
    EXPECT_EQ(received("typed.out", asTyped(text)), asTyped(text));
    EXPECT_EQ(real.observed.typings, 1);
    EXPECT_EQ(waylandClipboard(), QByteArray(usersClipboardText));
}

INSTANTIATE_TEST_SUITE_P(Layouts, WaylandTyping, ::testing::Values(LayoutCase{"us"}, LayoutCase{"de"}),
                         [](const auto& info) { return std::string(info.param.layout); });

// The whole application, as a Wayland user without the input group drives it: `sorvane --toggle` twice
// over the session bus, the transcript (set through the command file, so it is known) landing in foot
// with the German layout active — once, with the clipboard left alone.
TEST_F(WaylandKeysTest, ToggledDictationReachesNativeTerminalOnGermanLayout) {
    ASSERT_TRUE(sway({"input", "type:keyboard", "xkb_layout", "de"}));
    presetPreferences({{"onboardingDone", "true"}, {"speechModel", "\"pocketsphinx-en-us\""}});
    RunningApp app("wayland-dictation");
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return s["model"] == "ready"; }, 120000))
        << app.log().toStdString();
    const auto foot = footReader("dictated.out");
    app.command("next-transcript the lazy yellow zebra quizzes you\n");
    ASSERT_TRUE(app.commandTaken());
    ASSERT_TRUE(sorvaneCommand({"--toggle"}));
    ASSERT_TRUE(app.waitForDictation("listening")) << app.status()["dictation"].toString().toStdString();
    ASSERT_TRUE(sorvaneCommand({"--toggle"}));
    ASSERT_TRUE(app.waitForDictation("done")) << app.status()["dictation"].toString().toStdString();
    const QJsonObject status = app.status();
    const QString transcript = status["lastTranscript"].toString();
    EXPECT_TRUE(transcript.contains("zebra quizzes you", Qt::CaseInsensitive)) << transcript.toStdString();
    EXPECT_EQ(received("dictated.out", transcript.toUtf8()), transcript.toUtf8())
        << status["lastOutcome"].toString().toStdString();
    EXPECT_TRUE(status["lastOutcome"].toString().startsWith("pasted"))
        << status["lastOutcome"].toString().toStdString();
    EXPECT_EQ(waylandClipboard(), QByteArray(usersClipboardText));
}

TEST_F(WaylandKeysTest, PasteChordPastesTheClipboardIntoNativeTerminal) {
    ASSERT_TRUE(sway({"input", "type:keyboard", "xkb_layout", "de"}));
    platform::VirtualKeyboard keys;
    ASSERT_TRUE(keys.canSend());
    const auto foot = footReader("pasted.out");
    ASSERT_TRUE(keys.paste(platform::PasteChord::ctrlShiftV));
    EXPECT_EQ(received("pasted.out", usersClipboardText), QByteArray(usersClipboardText));
    EXPECT_EQ(waylandClipboard(), QByteArray(usersClipboardText));
}

// sway's XWayland bridge hands native programs the clipboard of a focused X window only: what this X
// client (as the application) puts there while a native window is focused never reaches them, and the
// bridge never even asks for the formats.
TEST_F(WaylandKeysTest, XWaylandBridgeLeavesAnUnfocusedXClientsClipboardOut) {
    ASSERT_TRUE(onXWayland);
    RealInserter real;
    const auto foot = footReader("bridge.out");
    real.clipboard->setText("not for native programs", true);
    QTest::qWait(1000);
    EXPECT_EQ(real.clipboard->formatsAsked(), 0u);
    EXPECT_EQ(waylandClipboard(), QByteArray(usersClipboardText));
}

// So a paste into a native terminal there types the text: it arrives once, no chord is sent, and the
// user's clipboard is never touched.
TEST_F(WaylandKeysTest, PasteIntoNativeTerminalTypesAndLeavesTheClipboard) {
    ASSERT_TRUE(onXWayland);
    RealInserter real;
    const auto foot = footReader("paste.out");
    const QString text = QString::fromUtf8("ls -la ~/Grüße | grep '€'");
    auto pasting = real.inserter.paste(text, nullptr, text, platform::PasteChord::ctrlShiftV);
    EXPECT_EQ(awaitTask(std::move(pasting)), app::TextInserter::PasteResult::pasted);
    EXPECT_EQ(received("paste.out", text.toUtf8()), text.toUtf8());
    EXPECT_EQ(real.observed.pastes, 0);
    EXPECT_EQ(real.observed.typings, 1);
    EXPECT_EQ(waylandClipboard(), QByteArray(usersClipboardText));
}

TEST_F(WaylandKeysTest, XWaylandFocusTellsXWindowsFromNativeOnes) {
    platform::XInputFocus xFocus;
    const auto foot = footReader("native.out");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !xFocus.onXWindow(); }, 5000));
    Program xterm("xterm", {"-class", "SorvaneX", "-e", "sleep", "60"});
    ASSERT_TRUE(focus("SorvaneX"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return xFocus.onXWindow(); }, 5000));
    ASSERT_TRUE(focus("sorvane-reader"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !xFocus.onXWindow(); }, 5000));
}

} // namespace
