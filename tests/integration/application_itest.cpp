// The real application in the headless session: its status file and command file, one instance per
// session (a second launch and the command lines hand over to the running one), and the autopilot
// dictating a synthesised sentence through the virtual microphone with the real worker.
#include "running_app.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using sorvane::testing::RunningApp;

namespace {

// The exact set of keys, in sorted order because QJsonObject::keys() returns them sorted. A key
// added to the status file has to be entered here at its sorted place, or the comparison fails.
const QStringList statusKeys = {"appVersion",
                                "appearance",
                                "audioRestarts",
                                "automaticUpdates",
                                "correctShortcut",
                                "correctShortcutSymbol",
                                "developerMode",
                                "dictation",
                                "dictionaryCount",
                                "dockIcon",
                                "edition",
                                "history",
                                "hotkey",
                                "hotkeyKey",
                                "hotkeyMode",
                                "idlePill",
                                "inputDevice",
                                "lastOutcome",
                                "lastSoftBreaks",
                                "lastStyle",
                                "lastTranscript",
                                "launchAtLogin",
                                "learnFromCorrections",
                                "learned",
                                "model",
                                "modelChoice",
                                "modelEngine",
                                "modelMessage",
                                "modelName",
                                "modelSwitch",
                                "muteMedia",
                                "onboardingDone",
                                "pasteLastCalls",
                                "pasteShortcut",
                                "pill",
                                "recordingDevice",
                                "restarts",
                                "retention",
                                "shortcutsRegistered",
                                "snippetCount",
                                "sounds",
                                "soundsPlayed",
                                "styleRules",
                                "styleTones",
                                "toggleShortcut",
                                "updateDot",
                                "updateMenu",
                                "updatePendingChanges",
                                "updateState",
                                "updateVersionRow"};

} // namespace

TEST(Application, StatusFileShowsTheStateAndCommandsChangeIt) {
    RunningApp app("commands");
    // A non-empty status is the sign that the application is up and has reported its state; the
    // file is opened directly below and has to exist by then.
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return !s.isEmpty(); }));

    QFile file(app.statusPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    const QJsonObject status = QJsonDocument::fromJson(raw).object();
    EXPECT_EQ(status.keys(), statusKeys);
    // Qt writes object keys in sorted order, so parsing the bytes and writing them again must give
    // the same bytes. Extra white space or another order of keys would show as a difference.
    EXPECT_EQ(QJsonDocument(status).toJson(QJsonDocument::Compact), raw) << "compact, keys sorted";
    EXPECT_EQ(status["styleTones"], "personal=formal work=formal email=formal other=formal");
    EXPECT_EQ(status["dictation"], "idle");
    struct stat info {};
    ASSERT_EQ(::stat(app.statusPath().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "it shows the last transcript";

    // Valid and invalid lines share one batch, and a bad line must not stop those after it. The
    // tone loud, the rule everything and the appearance purple are unknown and leave the values as
    // they were.
    app.command("rules-add-word Kubernetes | cooper netties, ,kuber nets\n"
                "rules-add-word Quellix\n"
                "rules-add-snippet brb\n"
                "rules-add-snippet  my address |  1 Main Street \n"
                "style-tone work casual\n"
                "style-tone work loud\n"
                "style-rule lists on\n"
                "style-rule everything on\n"
                "hotkey-mode toggle\n"
                "appearance purple\n"
                "learn-from-corrections off\n"
                "next-transcript hello there\n"
                "bogus-command with words\n");
    ASSERT_TRUE(app.commandTaken());
    // Taking the command file and showing its effect are separate steps, so the result is awaited.
    // The count is 2 for Kubernetes and Quellix.
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return s["dictionaryCount"] == 2; }));
    const QJsonObject after = app.status();
    EXPECT_EQ(after["snippetCount"], 1) << "a snippet line without '|' adds nothing";
    EXPECT_EQ(after["styleTones"], "personal=formal work=casual email=formal other=formal");
    // lists comes from the batch, while fillers and backtracking were on before it.
    EXPECT_EQ(after["styleRules"], "fillers backtracking lists");
    EXPECT_EQ(after["hotkeyMode"], "toggle");
    EXPECT_EQ(after["appearance"], "system");
    EXPECT_EQ(after["learnFromCorrections"], false);
    EXPECT_TRUE(app.log().contains("Sorvane: unknown test command bogus-command with words"))
        << app.log().toStdString();

    // The rules file holds the word with its trimmed, non-empty spellings and the snippet.
    QFile rules(qEnvironmentVariable("XDG_DATA_HOME") + "/Sorvane/rules.json");
    ASSERT_TRUE(rules.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(rules.readAll()).object();
    const auto words = saved["dictionary"].toArray();
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0].toObject()["word"], "Kubernetes");
    // "cooper netties, ,kuber nets" is split at the commas; the blank middle part is dropped,
    // which leaves two spellings.
    EXPECT_EQ(words[0].toObject()["soundsLike"].toArray(), (QJsonArray{"cooper netties", "kuber nets"}));
    EXPECT_EQ(saved["snippets"].toArray()[0].toObject()["cue"], "my address");
    EXPECT_EQ(saved["snippets"].toArray()[0].toObject()["expansion"], "1 Main Street");

    // An empty line in between is skipped; quit ends the application cleanly and no command file is left.
    app.command("open-settings\n\nquit\n");
    ASSERT_TRUE(app.waitForExit());
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0);
    EXPECT_FALSE(QFile::exists(app.statusPath() + ".cmd"));
    EXPECT_FALSE(QFile::exists(app.statusPath() + ".cmd.taken"));
}

// The hooks in a shared, sticky folder: a link another user planted at the status path is not followed
// (its target keeps its contents), and a FIFO as the command file is refused without blocking the
// application, which goes on carrying out the next command file.
TEST(Application, HooksInASharedFolderFollowNothingPlantedAndNeverBlock) {
    const QString shared = sorvane::testing::sessionFolder() + "/shared-hooks";
    // A folder left by an earlier run would already hold the link and the FIFO, and creating them
    // a second time would fail.
    QDir(shared).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(shared.toLocal8Bit().constData(), 01777);
    const QString victim = sorvane::testing::sessionFolder() + "/victim.txt";
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the victim's own text");
    }
    const QString status = shared + "/status.json";
    ASSERT_EQ(::symlink(victim.toLocal8Bit().constData(), status.toLocal8Bit().constData()), 0);
    // Only root may give the link away; for an ordinary user this is skipped and the link remains
    // their own. lchown changes the owner of the link and not of its target.
    if (::geteuid() == 0) ::lchown(status.toLocal8Bit().constData(), 65534, 65534); // another user's link
    // Opening a FIFO for reading normally waits until someone opens it for writing, and here
    // nobody does. An application that simply opened it would hang.
    ASSERT_EQ(::mkfifo((status + ".cmd").toLocal8Bit().constData(), 0600), 0);

    // The variable makes the planted link the status path. The command file belongs to the same
    // path, with .cmd added.
    RunningApp app("shared", {}, {{"SORVANE_STATUS_FILE", status}});
    // The FIFO has to be gone before the quit command is written, because that command goes to the
    // same path.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(status + ".cmd"); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.log().contains("is not carried out"); }, 30000))
        << app.log().toStdString();
    app.command("quit\n"); // the application is still listening
    ASSERT_TRUE(app.waitForExit()) << app.log().toStdString();
    EXPECT_EQ(app.process().exitCode(), 0);

    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the victim's own text");
    // The unchanged target alone would not prove enough, since the link could have been replaced
    // by a new file. It must still be a link.
    EXPECT_TRUE(QFileInfo(status).isSymLink());
    EXPECT_TRUE(app.log().contains("the status file " + status + " is not written"))
        << app.log().toStdString();
}

TEST(Application, ASecondLaunchAndCommandLinesReachTheRunningInstance) {
    RunningApp first("first");
    ASSERT_TRUE(first.waitFor([](const QJsonObject& s) { return !s.isEmpty(); }));

    QProcess second;
    second.start(SORVANE_APP_PROGRAM, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0) << "a second launch shows the running one's window and ends";
    EXPECT_EQ(first.process().state(), QProcess::Running);

    // --toggle starts a dictation in the running instance (or says why it cannot yet).
    QProcess toggle;
    toggle.start(SORVANE_APP_PROGRAM, {"--toggle"});
    ASSERT_TRUE(toggle.waitForFinished(20000));
    EXPECT_EQ(toggle.exitCode(), 0) << toggle.readAllStandardError().toStdString();
    // This test does not wait for the model, so a state other than idle is enough; it need not be
    // listening.
    EXPECT_TRUE(
        first.waitFor([](const QJsonObject& s) { return s["dictation"].toString() != "idle"; }, 10000));

    // Killed and not asked to quit, so the instance has no chance to clean up after itself. The
    // next command line must still notice that nobody is there, and end with 1 instead of starting
    // the application.
    first.process().kill();
    ASSERT_TRUE(first.waitForExit());
    QProcess orphan;
    orphan.start(SORVANE_APP_PROGRAM, {"--paste-last"});
    ASSERT_TRUE(orphan.waitForFinished(20000));
    EXPECT_EQ(orphan.exitCode(), 1);
    EXPECT_TRUE(orphan.readAllStandardError().contains("Sorvane is not running."));
}

TEST(Application, AutopilotDictatesTheTestSentenceEndToEnd) {
    // The second variable names the device the sentence is played to. It gets the feed of the
    // session's virtual microphone, so the speech comes back in as recorded sound. No commands are
    // needed, as the program ends by itself; the three minutes leave time for the worker to load
    // its model and transcribe.
    RunningApp app("autopilot", {},
                   {{"SORVANE_AUTOPILOT", "1"},
                    {"SORVANE_AUTOPILOT_SAY_DEVICE", qEnvironmentVariable("SORVANE_SESSION_MIC_FEED")}});
    ASSERT_TRUE(app.waitForExit(180000));
    const QString log = app.log();
    EXPECT_EQ(app.process().exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains("[autopilot] PASS")) << log.toStdString();
    EXPECT_FALSE(app.process().readAllStandardOutput().trimmed().isEmpty()) << "the transcript is printed";
    EXPECT_EQ(app.status()["history"], 1);
}

TEST(Application, LosingAccessibilityStopsTheKeyAndSendsTheUserBackToSetup) {
    // The preferences are written before the launch so that the application starts with them.
    // Setup counts as finished and stands at step 4, which makes the fall back to step 1 at the
    // end visible.
    sorvane::testing::presetPreferences({{"onboardingDone", "true"}, {"onboardingStep", "4"}});
    RunningApp app("accessibility");
    // The key has to be working before accessibility is switched off; otherwise its later absence
    // would prove nothing.
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return s["hotkey"] == true; }));
    EXPECT_EQ(app.status()["onboardingDone"], true);

    // Sets the IsEnabled property on the session's accessibility bus and returns the exit code of
    // dbus-send, 0 for success. With --print-reply the tool waits for the answer, so the property
    // has been set, or refused, when the call returns.
    const auto setEnabled = [](bool on) {
        return QProcess::execute(
            "dbus-send", {"--session", "--dest=org.a11y.Bus", "--type=method_call", "--print-reply",
                          "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                          "string:IsEnabled", QString("variant:boolean:") + (on ? "true" : "false")});
    };
    ASSERT_EQ(setEnabled(false), 0);
    // Both values are asked of the same snapshot: the key has stopped and setup is open again.
    EXPECT_TRUE(app.waitFor(
        [](const QJsonObject& s) { return s["hotkey"] == false && s["onboardingDone"] == false; }));
    // The switch belongs to the whole session and not to this application, so it also has to be
    // back on for the tests that follow.
    ASSERT_EQ(setEnabled(true), 0);
    EXPECT_TRUE(app.waitFor([](const QJsonObject& s) { return s["hotkey"] == true; }))
        << "back once it is on again";
    // The step is read from the settings file because the status file has no key for it.
    QSettings ini(qEnvironmentVariable("XDG_CONFIG_HOME") + "/quellix/sorvane.conf", QSettings::IniFormat);
    EXPECT_EQ(ini.value("onboardingStep").toString(), "1");
}

TEST(Application, AnInstallationRunsFromItsPrefixWithItsDesktopEntryAndIcon) {
    const QString prefix = sorvane::testing::sessionFolder() + "/prefix";
    // Installs the build into a prefix of its own, so the checks see the layout an installation
    // really has and not that of the build tree.
    ASSERT_EQ(QProcess::execute("cmake", {"--install", SORVANE_BUILD_DIR, "--prefix", prefix}), 0);
    // A desktop entry has the form of an INI file, so QSettings can read it, with group and key
    // joined by a slash. Exec must hold the full path inside the prefix, whereas Icon is a bare
    // name that is looked up in the icon theme.
    QSettings entry(prefix + "/share/applications/sorvane.desktop", QSettings::IniFormat);
    EXPECT_EQ(entry.value("Desktop Entry/Exec").toString(), prefix + "/bin/sorvane");
    EXPECT_EQ(entry.value("Desktop Entry/Icon").toString(), "sorvane");
    EXPECT_TRUE(QFile::exists(prefix + "/share/icons/hicolor/scalable/apps/sorvane.svg"));
    EXPECT_TRUE(QFile::exists(prefix + "/lib/sorvane/current/resources/sounds/tink.wav"));

    // The installed program finds its worker and language data beside itself.
    QProcess installed;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString status = sorvane::testing::sessionFolder() + "/installed.status.json";
    env.insert("SORVANE_STATUS_FILE", status);
    installed.setProcessEnvironment(env);
    installed.start(prefix + "/bin/sorvane", {});
    // The model gets ready only if the worker was found and could start, which makes this the
    // proof for the installed files. The file is read anew at each poll; while it is missing or
    // incomplete, the answer is false.
    const auto ready = [&] {
        QFile file(status);
        return file.open(QIODevice::ReadOnly) &&
               QJsonDocument::fromJson(file.readAll()).object()["model"] == "ready";
    };
    EXPECT_TRUE(QTest::qWaitFor(ready, 120000)) << installed.readAllStandardError().toStdString();
    installed.kill();
    installed.waitForFinished();
}

// A copy that cannot update itself (the build tree; an installation run as root) says why on the About
// page and offers no check that would do nothing.
TEST(Application, ACopyThatCannotUpdateItselfSaysWhyInsteadOfOfferingACheck) {
    // A prefix of its own keeps this test independent of the installation test above.
    const QString prefix = sorvane::testing::sessionFolder() + "/prefix-updates";
    ASSERT_EQ(QProcess::execute("cmake", {"--install", SORVANE_BUILD_DIR, "--prefix", prefix}), 0);
    struct Case {
        const char* name;
        QString program;
        const char* reason;
    };
    std::vector<Case> cases{{"the build tree", SORVANE_APP_PROGRAM, "not from an installation"}};
    // An ordinary user's own installation does update itself; only root's is refused.
    if (::geteuid() == 0)
        cases.push_back({"an installation run as root", prefix + "/bin/sorvane", "when run as root"});
    const QString probe = QStringLiteral(SORVANE_BUILD_DIR) + "/tests/integration/sorvane-atspi-probe";
    sorvane::testing::presetPreferences({{"onboardingDone", "true"}});
    for (const auto& c : cases) {
        // The update feed points to this machine, so even a check that was started by mistake
        // would reach no real server.
        RunningApp app(QStringLiteral("updates-off"), {},
                       {{"SORVANE_UPDATE_FEED", "https://127.0.0.1:9/feed.xml"}}, c.program);
        ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return !s.isEmpty(); })) << c.name;
        app.command("open-about\n");
        const QString pid = QString::number(app.process().processId());
        // Asks the helper program about the windows of the given process; exit code 0 means that
        // it found the text.
        const auto probeSays = [&](const char* verb, const QString& what) {
            return QProcess::execute(probe, {verb, pid, what}) == 0;
        };
        // The page opens some time after the command, so its text is awaited. The order matters:
        // looked for earlier, the button would be missing simply because the page was not there
        // yet.
        EXPECT_TRUE(QTest::qWaitFor([&] { return probeSays("described", c.reason); }, 20000)) << c.name;
        EXPECT_FALSE(probeSays("find", "Check for Updates")) << c.name;
    }
}

// A logout's SIGTERM (or Ctrl+C in a terminal) quits the way Quit does: the program ends by itself, its
// saves finished, instead of being killed mid-save.
TEST(Application, ATerminationRequestQuitsInOrder) {
    // Each signal gets a launch of its own, because the first one already ends the program.
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        RunningApp app(QStringLiteral("terminated"));
        ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return !s.isEmpty(); })) << signalNumber;
        ASSERT_EQ(::kill(pid_t(app.process().processId()), signalNumber), 0);
        ASSERT_TRUE(app.waitForExit()) << signalNumber;
        // An unhandled signal would end the process and be reported as CrashExit. NormalExit with
        // code 0 means that the program returned by itself, and the text in its log shows that the
        // signal was the cause.
        EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit) << signalNumber;
        EXPECT_EQ(app.process().exitCode(), 0) << signalNumber;
        EXPECT_TRUE(app.process().readAllStandardError().contains("quitting on signal")) << signalNumber;
    }
}

TEST(Application, ASimulatedWorkerCrashIsFollowedByAFreshWorker) {
    RunningApp app("crash");
    // The crash has to hit a worker that is up, so that the restart counted below belongs to this
    // crash and not to trouble at the start.
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return s["model"] == "ready"; }, 120000));
    app.command("crash-worker\n");
    // Both conditions must hold in one snapshot. ready alone was true before the crash, and the
    // count alone could rise before the new worker has loaded its model.
    EXPECT_TRUE(
        app.waitFor([](const QJsonObject& s) { return s["restarts"] == 1 && s["model"] == "ready"; }, 120000))
        << QJsonDocument(app.status()).toJson().toStdString();
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

TEST(Application, CorrectingTheLastDictationLearnsTheFixAndUndoForgetsIt) {
    // Without the settings, dictionary and corrections earlier tests of this session left behind.
    sorvane::testing::presetPreferences({{"onboardingDone", "true"}, {"learnFromCorrections", "true"}});
    // The first test stores "cooper netties" as a spelling of Kubernetes. With that rule still in
    // place the transcript would already come out corrected, and nothing would be left to learn.
    for (const char* file : {"rules.json", "learned.json"})
        QFile::remove(qEnvironmentVariable("XDG_DATA_HOME") + "/Sorvane/" + file);
    RunningApp app("correct");
    ASSERT_TRUE(app.waitForModel());
    // A dictation whose transcript the command file sets (the microphone only hears silence here).
    app.command("next-transcript we deploy the cooper netties cluster today\n");
    // The prepared transcript has to be taken up before the dictation starts, or the dictation
    // could end without it.
    ASSERT_TRUE(app.commandTaken());
    ASSERT_EQ(QProcess::execute(SORVANE_APP_PROGRAM, {"--toggle"}), 0);
    ASSERT_TRUE(app.waitForDictation("listening"));
    // Leaves the recording running for 400 ms before the second toggle ends it.
    QTest::qWait(400);
    ASSERT_EQ(QProcess::execute(SORVANE_APP_PROGRAM, {"--toggle"}), 0);
    // The text was given with a small "we" and comes back with a capital, so it went through
    // formatting like a spoken one.
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) {
        return s["lastTranscript"] == "We deploy the cooper netties cluster today";
    })) << QJsonDocument(app.status()).toJson().toStdString();

    app.command("correct-last We deploy the Kubernetes cluster today\n");
    EXPECT_TRUE(app.waitFor([](const QJsonObject& s) {
        return s["learned"] == "cooper netties \u2192 Kubernetes" &&
               s["dictation"] == "learned(cooper netties \u2192 Kubernetes)";
    })) << QJsonDocument(app.status()).toJson().toStdString();
    EXPECT_EQ(app.status()["lastTranscript"], "We deploy the Kubernetes cluster today");

    app.command("undo-learned\n");
    // Undo has to clear the learned pair as well as its announcement, which returns the dictation
    // state to idle.
    EXPECT_TRUE(
        app.waitFor([](const QJsonObject& s) { return s["learned"] == "" && s["dictation"] == "idle"; }));

    // The correct-last window opens over the last dictation.
    app.command("open-correct-last\n");
    // The search runs in another program and counts visible windows only, so the window must
    // really be on the display. ^ and $ keep a longer title from matching.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            QProcess search;
            search.start("xdotool", {"search", "--onlyvisible", "--name", "^Correct Last Dictation$"});
            search.waitForFinished();
            return !search.readAllStandardOutput().trimmed().isEmpty();
        },
        20000));
}

TEST(Application, FinishesNumbersAndAddressesAsSorvaneFormatDoes) {
    // The tool and the application are compared below, so both need the same starting point: no
    // learned pairs, no earlier rules and the tone set by the commands.
    sorvane::testing::presetPreferences({{"onboardingDone", "true"}, {"learnFromCorrections", "false"}});
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/Sorvane/";
    for (const char* file : {"rules.json", "learned.json"})
        QFile::remove(data + file);
    RunningApp app("atoms");
    ASSERT_TRUE(app.waitForModel());
    app.command("rules-add-word e-mail | email\n"
                "style-tone personal casual\nstyle-tone work casual\nstyle-tone email casual\n"
                "style-tone other casual\n");
    ASSERT_TRUE(app.commandTaken());
    // The tool reads the rules file that the application keeps, so the application must have taken
    // in the new word before the tool is started.
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) {
        return s["dictionaryCount"] == 1 &&
               s["styleTones"] == "personal=casual work=casual email=casual other=casual";
    }));

    // Each text holds something that formatting could break. In the first, "nein" takes back 3,50
    // and leaves 4,50, with the decimal commas intact. In the second, the full stop right after
    // the link ends the sentence, so "it" gets a capital while the link stays as it is. The third
    // has the dictionary word inside an address.
    const struct {
        QString transcript, expected;
    } cases[] = {
        {"Das kostet 3,50 Euro, nein, 4,50 Euro", "Das kostet 4,50 Euro"},
        {"check out https://example.com/docs?id=5. it has everything",
         "Check out https://example.com/docs?id=5. It has everything"},
        {"write to info.email@example.com today", "Write to info.email@example.com today"},
    };
    for (const auto& c : cases) {
        // The tool, with the application's own rules file and tone, detecting the language as it does.
        QProcess tool;
        tool.start(SORVANE_BUILD_DIR "/src/tools/format/sorvane-format",
                   {"--tone", "casual", "--rules", data + "rules.json"});
        ASSERT_TRUE(tool.waitForStarted());
        tool.write(c.transcript.toUtf8());
        // Closing the input marks the end of the text; a tool that reads to the end would
        // otherwise keep waiting until the time below runs out.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(20000));
        // Drops the line break that ends the tool's output.
        const QString fromTool = QString::fromUtf8(tool.readAllStandardOutput()).chopped(1);
        EXPECT_EQ(fromTool, c.expected) << tool.readAllStandardError().toStdString();

        app.command("next-transcript " + c.transcript + "\n");
        ASSERT_TRUE(app.commandTaken());
        ASSERT_EQ(QProcess::execute(SORVANE_APP_PROGRAM, {"--toggle"}), 0);
        ASSERT_TRUE(app.waitForDictation("listening"));
        QTest::qWait(400);
        ASSERT_EQ(QProcess::execute(SORVANE_APP_PROGRAM, {"--toggle"}), 0);
        // The comparison is with the tool's own output and not with the expected text, so a
        // failure here means that the two programs disagree.
        EXPECT_TRUE(app.waitFor([&](const QJsonObject& s) { return s["lastTranscript"] == fromTool; }))
            << c.transcript.toStdString() << "\n"
            << QJsonDocument(app.status()).toJson().toStdString();
        // The next round begins with --toggle, which would act on this dictation instead of
        // starting a new one if it were not over yet.
        ASSERT_TRUE(app.waitForDictation("idle"));
    }
}

// The scripted modes are for scripts and build machines: they run without a display, and the permission
// check answers in one line on standard output.
TEST(Application, TheScriptedModesNeedNoDisplay) {
    // The test session has a display of its own, so the variables that lead to one are removed,
    // along with the one that picks Qt's platform plugin. The program has to manage without them
    // by itself.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    struct Mode {
        const char* variable;
        QString value;
    };
    // No file is expected at this path, so the self-test has to report a failure.
    const QString missing = QDir::tempPath() + "/sorvane-no-such-audio.wav";
    for (const auto& mode : {Mode{"SORVANE_PERMISSIONS", "check"}, Mode{"SORVANE_SELFTEST", missing}}) {
        SCOPED_TRACE(mode.variable);
        // Each mode gets a fresh copy, so the variable of the first is not still set for the
        // second.
        QProcessEnvironment modeEnv = env;
        modeEnv.insert(mode.variable, mode.value);
        QProcess process;
        process.setProcessEnvironment(modeEnv);
        process.start(SORVANE_APP_PROGRAM, {});
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
        // The exit code alone would not tell the difference: the self-test is expected to fail
        // anyway, so a failure for want of a display has to be ruled out by its message.
        EXPECT_FALSE(err.contains("could not connect to display")) << err.toStdString();
        if (QString(mode.variable) == "SORVANE_PERMISSIONS") {
            EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
            // SkipEmptyParts drops the empty piece after the final line break, so one printed line
            // counts as one.
            const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 1) << out.toStdString();
            EXPECT_TRUE(lines[0].startsWith("[permissions] microphone=")) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains(" accessibility=") && lines[0].contains(" inputMonitoring="));
        } else {
            EXPECT_NE(process.exitCode(), 0) << "a missing file is a failure";
            EXPECT_TRUE(err.contains("[selftest] ")) << err.toStdString();
        }
    }
}

// Onboarding driven through accessibility, as a screen reader does it: a button's press action does
// what its click does.
TEST(Application, OnboardingsButtonsWorkThroughTheirAccessiblePressAction) {
    // Puts onboarding back to its first step, whatever earlier tests left in the preferences.
    sorvane::testing::presetPreferences({{"onboardingDone", "false"}, {"onboardingStep", "0"}});
    RunningApp app("accessible-press");
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return s["dockIcon"] == true; }))
        << "onboarding shows";
    const QString probe = QStringLiteral(SORVANE_BUILD_DIR) + "/tests/integration/sorvane-atspi-probe";
    const QString pid = QString::number(app.process().processId());
    const auto probeSays = [&](const QStringList& arguments) {
        return QProcess::execute(probe, arguments) == 0;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return probeSays({"find", pid, "Get Started"}); }, 20000));
    // Continue must be absent before the press, so that finding it afterwards shows that the press
    // moved onboarding on.
    EXPECT_FALSE(probeSays({"find", pid, "Continue"}));
    ASSERT_TRUE(probeSays({"press", pid, "Get Started"}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return probeSays({"find", pid, "Continue"});
        },
        10000))
        << "the setup step shows";
    // The button of the first step has to leave the accessible tree too, or a screen reader would
    // still offer it.
    EXPECT_FALSE(probeSays({"find", pid, "Get Started"}));
}
