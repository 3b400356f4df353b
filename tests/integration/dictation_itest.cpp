// Dictation end to end, everything real: the application with its reference worker, synthesised speech
// played into the virtual microphone, the dictation key pressed and released through XTest (it counts as
// the user's), and the text landing in a real program's field — with the key held, with the toggle
// shortcut, cancelled with Escape, after the worker was killed mid-dictation, and into a password field,
// where it may only reach the clipboard.
#include "desktop_programs.h"
#include "running_app.h"
#include "support/TempFolder.h"
#include "support/WorkerProcess.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <signal.h>

using namespace sorvane::testing;

namespace {

// Only "fox" is looked for in the result. The other checks compare the field with the
// application's own transcript, so recognition need not be word for word.
const char* sentence = "The quick brown fox jumps over the lazy dog.";

// Waits for xdotool to exit. A failed start or a crash gives a negative code, so it counts as
// false just like an error exit.
bool xdotool(const QStringList& args) {
    return QProcess::execute("xdotool", args) == 0;
}

class Dictation : public ::testing::Test {
protected:
    void SetUp() override {
        speech = QString::fromStdString((scratch.path() / "speech.wav").string());
        ASSERT_EQ(QProcess::execute("flite", {"-voice", "slt", "-t", sentence, "-o", speech}), 0);
        notes = QString::fromStdString((scratch.path() / "notes.txt").string());
        // Creates an empty file for zenity to open, so that whatever the field holds later came
        // from the dictation.
        QFile(notes).open(QIODevice::WriteOnly);
    }

    void start(const std::map<QString, QString>& preferences = {},
               const std::map<QString, QString>& environment = {}) {
        auto all = preferences;
        all.emplace("onboardingDone", "true");
        all.emplace("speechModel", "\"pocketsphinx-en-us\""); // the preferences outlive each test
        presetPreferences(all);
        app = std::make_unique<RunningApp>("dictation", QStringList{}, environment);
        ASSERT_TRUE(app->waitForModel()) << app->log().toStdString();
        historyBefore = app->status()["history"].toInt(); // the session's data folder outlives each test
    }

    // Plays the sentence into the microphone once the dictation listens.
    void speakWhenListening() {
        ASSERT_TRUE(app->waitForDictation("listening"))
            << app->status()["dictation"].toString().toStdString();
        // execute() returns only when the player has exited, so the callers end the dictation
        // after that, not while it still runs.
        ASSERT_EQ(QProcess::execute("play-into-mic", {speech}), 0);
    }
    // Holds the dictation key while the sentence plays; waits for the result.
    void holdAndSpeak(const QString& result = "done") {
        // The key stays down in the X server after this xdotool process ends, until a second one
        // sends the keyup.
        ASSERT_TRUE(xdotool({"keydown", "Control_R"}));
        speakWhenListening();
        ASSERT_TRUE(xdotool({"keyup", "Control_R"}));
        ASSERT_TRUE(app->waitForDictation(result)) << app->status()["dictation"].toString().toStdString();
    }
    QString transcript() { return app->status()["lastTranscript"].toString(); }

    TempFolder scratch;
    QString speech, notes;
    // Declared after scratch and so destroyed before it: the application is gone when the folder
    // is removed.
    std::unique_ptr<RunningApp> app;
    int historyBefore = 0;
};

} // namespace

TEST_F(Dictation, HoldingTheKeyTypesTheTranscriptIntoTheFocusedField) {
    start();
    Program zenity("zenity", {"--text-info", "--editable", "--filename=" + notes});
    ASSERT_TRUE(zenity.waitForFocus());
    holdAndSpeak();
    const QJsonObject status = app->status();
    // "inserted(" is nine characters long. Only this prefix is compared, which leaves open what
    // follows the parenthesis.
    EXPECT_EQ(status["lastOutcome"].toString().left(9), "inserted(")
        << status["lastOutcome"].toString().toStdString();
    EXPECT_TRUE(transcript().contains("fox", Qt::CaseInsensitive)) << transcript().toStdString();
    EXPECT_EQ(focusedText(zenity.pid())->text, transcript());
    EXPECT_EQ(status["history"].toInt(), historyBefore + 1);
    EXPECT_EQ(status["soundsPlayed"], 2);
    EXPECT_EQ(status["recordingDevice"], "Microphone");
}

TEST_F(Dictation, TheToggleShortcutStartsAndStops) {
    start({{"toggleShortcut", "\"controlOptionSpace\""}});
    ASSERT_EQ(app->status()["shortcutsRegistered"], true) << app->log().toStdString();
    Program zenity("zenity", {"--text-info", "--editable", "--filename=" + notes});
    ASSERT_TRUE(zenity.waitForFocus());
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    speakWhenListening();
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    ASSERT_TRUE(app->waitForDictation("done"));
    EXPECT_FALSE(transcript().isEmpty());
    EXPECT_EQ(focusedText(zenity.pid())->text, transcript()) << app->status()["lastOutcome"].toString().toStdString();
}

TEST_F(Dictation, AWhisperModelChosenInTheSettingsTypesItsText) {
    // The Whisper engine on a model of the real tiny architecture with random weights: its text is
    // noise, but it is the model's, and it lands in the field like any other.
    start({{"speechModel", "\"whisper-tiny.en\""}},
          {{"SORVANE_MODEL_URL", QStringLiteral("file://") + SORVANE_WHISPER_TINY_EN},
           {"SORVANE_WHISPER_TOKENS_PER_SECOND", "3"}});
    const QJsonObject ready = app->status();
    EXPECT_EQ(ready["modelName"], "Whisper tiny.en");
    EXPECT_EQ(ready["modelEngine"], "whisper");
    EXPECT_EQ(ready["modelChoice"], "whisper-tiny.en");
    Program zenity("zenity", {"--text-info", "--editable", "--filename=" + notes});
    ASSERT_TRUE(zenity.waitForFocus());
    holdAndSpeak();
    EXPECT_FALSE(transcript().isEmpty());
    EXPECT_FALSE(transcript().contains("fox", Qt::CaseInsensitive)) << "random weights hear no words";
    EXPECT_EQ(focusedText(zenity.pid())->text, transcript());
    EXPECT_EQ(app->status()["lastOutcome"].toString().left(9), "inserted(");
}

TEST_F(Dictation, EscapeCancelsWithNothingTyped) {
    start();
    Program zenity("zenity", {"--text-info", "--editable", "--filename=" + notes});
    ASSERT_TRUE(zenity.waitForFocus());
    ASSERT_TRUE(xdotool({"keydown", "Control_R"}));
    speakWhenListening();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    // The cancellation must show while Control_R is still down. As an EXPECT, a failure here still
    // lets the keyup below run, so the key isn't left pressed in the session.
    EXPECT_TRUE(app->waitForDictation("cancelled"));
    ASSERT_TRUE(xdotool({"keyup", "Control_R"}));
    EXPECT_TRUE(app->waitForDictation("idle"));
    EXPECT_EQ(focusedText(zenity.pid())->text, "") << "neither the text nor the Escape reached the field";
    EXPECT_EQ(app->status()["history"].toInt(), historyBefore);
}

TEST_F(Dictation, AWorkerKilledMidDictationIsReplacedAndTheNextDictationWorks) {
    start();
    Program zenity("zenity", {"--text-info", "--editable", "--filename=" + notes});
    ASSERT_TRUE(zenity.waitForFocus());
    ASSERT_TRUE(xdotool({"keydown", "Control_R"}));
    ASSERT_TRUE(app->waitForDictation("listening"));
    const auto workers = workerProcesses(static_cast<pid_t>(app->process().processId()));
    // Exactly one worker, so workers[0] below is surely the one serving this dictation.
    ASSERT_EQ(workers.size(), 1u);
    ::kill(workers[0], SIGKILL);
    EXPECT_TRUE(app->waitForDictation("error")) << app->status()["dictation"].toString().toStdString();
    ASSERT_TRUE(xdotool({"keyup", "Control_R"}));
    // Both conditions must hold in the same status: "ready" alone could still describe the worker
    // that was killed.
    ASSERT_TRUE(app->waitFor([](const QJsonObject& s) { return s["restarts"] == 1 && s["model"] == "ready"; },
                             120000));
    // The application itself must outlive its worker.
    EXPECT_EQ(app->process().state(), QProcess::Running);
    ASSERT_TRUE(app->waitForDictation("idle"));

    holdAndSpeak();
    EXPECT_FALSE(transcript().isEmpty());
    // The field equals the second transcript alone, so the interrupted dictation left no text in
    // it.
    EXPECT_EQ(focusedText(zenity.pid())->text, transcript());
}

TEST_F(Dictation, APasswordFieldGetsNothingTypedAndTheTextGoesToTheClipboard) {
    start();
    Program fields(testProgram("sorvane-test-fields"), {"fields", "--focus", "password"});
    ASSERT_TRUE(fields.waitForFocus());
    // This dictation also ends in "done", as one that types does. Only lastOutcome tells the two
    // apart.
    holdAndSpeak();
    EXPECT_EQ(app->status()["lastOutcome"], "copied");
    const auto clipboard = clipboardSeenElsewhere();
    // An ASSERT, because at() below would throw if the format were missing.
    ASSERT_TRUE(clipboard.count("text/plain"));
    EXPECT_EQ(QString::fromUtf8(clipboard.at("text/plain")), transcript());
}
