// Dictation into native Wayland programs, everything real: the headless sway session with Sorvane as an
// XWayland client, dictations started the way a Wayland user starts them (`sorvane --toggle` over the
// session bus, no input group), synthesised speech in the virtual microphone, and the text written
// through the accessibility bus into native GTK 4, GTK 3 and Qt programs. For each: the frontmost
// program found on the accessibility bus (its name in the outcome, its application id choosing the
// category and so the tone), the text arriving once, and the clipboard left as the user had it; and a
// native terminal on the bus, found and given the terminal rules, and one off the bus (foot), found in the
// compositor's list of windows.
#include "../running_app.h"
#include "support/TempFolder.h"
#include "wayland_session.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace sorvane::testing;

namespace {

const char* sentence = "The quick brown fox jumps over the lazy dog.";

class NativeWaylandPrograms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(qEnvironmentVariable("SORVANE_SESSION_WAYLAND"), "1"); }

    void SetUp() override {
        speech = QString::fromStdString((scratch.path() / "speech.wav").string());
        ASSERT_EQ(QProcess::execute("flite", {"-voice", "slt", "-t", sentence, "-o", speech}), 0);
        notes = QString::fromStdString((scratch.path() / "notes.txt").string());
        QFile(notes).open(QIODevice::WriteOnly);
        presetPreferences({{"onboardingDone", "true"}, {"speechModel", "\"pocketsphinx-en-us\""}});
        app = std::make_unique<RunningApp>("wayland");
        ASSERT_TRUE(app->waitForModel()) << app->log().toStdString();
    }

    // One dictation as a Wayland user starts and ends it: the toggle command, speech, the toggle again.
    void dictate() {
        ASSERT_TRUE(sorvaneCommand({"--toggle"}));
        ASSERT_TRUE(app->waitForDictation("listening"))
            << app->status()["dictation"].toString().toStdString();
        ASSERT_EQ(QProcess::execute("play-into-mic", {speech}), 0);
        ASSERT_TRUE(sorvaneCommand({"--toggle"}));
        ASSERT_TRUE(app->waitForDictation("done")) << app->status()["dictation"].toString().toStdString();
    }

    TempFolder scratch;
    QString speech, notes;
    std::unique_ptr<RunningApp> app;
};

} // namespace

TEST_F(NativeWaylandPrograms, SorvaneRunsUnderXWayland) {
    // Its main window, opened through the second-launch rule, is an X window.
    ASSERT_TRUE(runWithEvents(SORVANE_APP_PROGRAM, {}).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windowsOf(app->process().processId()).isEmpty(); }, 20000));
    for (const auto& window : windowsOf(app->process().processId()))
        EXPECT_EQ(window.toObject()["shell"], "xwayland");
}

TEST_F(NativeWaylandPrograms, TheTextArrivesOnceThroughTheAccessibilityBus) {
    struct Case {
        const char* toolkit;
        QString program;
        QStringList arguments;
        QString appId; // as the frontmost program is found on the accessibility bus
        QString name;  // the frontmost program's name in the outcome
        const char* category;
        const char* tone;
    };
    const Case cases[] = {
        {"GTK 4",
         "gnome-text-editor",
         {"--standalone", notes},
         "org.gnome.TextEditor",
         "Text Editor",
         "email",
         "formal"},
        {"GTK 3",
         "zenity",
         {"--text-info", "--editable", "--filename=" + notes},
         "zenity",
         "zenity",
         "personal",
         "veryCasual"},
        {"Qt",
         testProgram("sorvane-test-fields"),
         {"fields", "--focus", "area"},
         "sorvane-test-fields",
         "sorvane-test-fields",
         "work",
         "casual"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolkit);
        // Each program's application id is given a category of its own, with a tone of its own.
        app->command(QString("style-app %1 %2\nstyle-tone %2 %3\n").arg(c.appId, c.category, c.tone));
        ASSERT_TRUE(app->commandTaken());
        const QString clipboard = QString("the user's own words before the %1 dictation").arg(c.toolkit);
        ASSERT_TRUE(setWaylandClipboard(clipboard));

        Program program(c.program, c.arguments, nativeWayland());
        if (c.program.endsWith("sorvane-test-fields")) {
            ASSERT_TRUE(program.waitForLine("ready"));
        }
        ASSERT_TRUE(waitForNativeFocus(program.pid()));
        dictate();

        const QJsonObject status = app->status();
        const QString transcript = status["lastTranscript"].toString();
        EXPECT_TRUE(transcript.contains("fox", Qt::CaseInsensitive)) << transcript.toStdString();
        EXPECT_EQ(status["lastOutcome"].toString().toStdString(), ("inserted(" + c.name + ")").toStdString());
        EXPECT_EQ(status["lastStyle"].toString().toStdString(),
                  QString("%1 %2").arg(c.tone, c.category).toStdString());
        // Written once: the field held nothing before.
        const auto field = focusedText(program.pid());
        ASSERT_TRUE(field.has_value());
        EXPECT_EQ(field->text.toStdString(), transcript.toStdString());
        EXPECT_EQ(waylandClipboard(), std::optional<QByteArray>(clipboard.toUtf8()));
    }
}

TEST_F(NativeWaylandPrograms, ANativeTerminalOnTheBusIsFoundAndGetsTheTerminalRules) {
    // LXTerminal (VTE) shows its terminal on the accessibility bus: it is the frontmost program, with
    // its category, and as a terminal it is pasted into (with its keys), never written through the bus.
    app->command("style-app lxterminal work\nstyle-tone work veryCasual\n");
    ASSERT_TRUE(app->commandTaken());
    Program terminal("lxterminal", {}, nativeWayland());
    ASSERT_TRUE(waitForNativeFocus(terminal.pid()));
    const auto before = focusedText(terminal.pid());
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->role.toStdString(), "terminal");
    dictate();
    const QJsonObject status = app->status();
    const std::string outcome = status["lastOutcome"].toString().toStdString();
    EXPECT_TRUE(outcome.ends_with("(LXTerminal)")) << outcome;
    EXPECT_FALSE(outcome.starts_with("inserted")) << outcome;
    EXPECT_EQ(status["lastStyle"].toString().toStdString(), "veryCasual work");
}

TEST_F(NativeWaylandPrograms, ANativeProgramOffTheBusIsFoundInTheCompositorsWindowList) {
    // foot has no accessibility tree: the compositor's list of windows names it (its application id
    // "foot", the desktop entry's name), though a program on the bus has a window open behind it.
    app->command("style-app foot personal\nstyle-tone personal veryCasual\n");
    ASSERT_TRUE(app->commandTaken());
    Program editor("gnome-text-editor", {"--standalone", notes}, nativeWayland());
    ASSERT_TRUE(waitForNativeFocus(editor.pid()));
    Program terminal("foot", {}, nativeWayland());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto window = focusedWindow();
            return window && (*window)["pid"].toInteger() == terminal.pid();
        },
        30000));
    dictate();
    const QJsonObject status = app->status();
    const std::string outcome = status["lastOutcome"].toString().toStdString();
    EXPECT_TRUE(outcome.ends_with("(Foot)")) << outcome;
    EXPECT_EQ(status["lastStyle"].toString().toStdString(), "veryCasual personal");
    // Not written through the accessibility bus into the editor behind it.
    EXPECT_FALSE(outcome.starts_with("inserted")) << outcome;
}
