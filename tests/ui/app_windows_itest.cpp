// The real application with its interface in the headless session: the first start shows onboarding and
// its practice box receives the dictation instead of another program; the main window shows on demand,
// puts the application in the task bar, closes with Ctrl+W (the task-bar presence goes) and Ctrl+Q
// quits; the views load without a QML error.
#include "integration/running_app.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvane::testing;

namespace {

QString xdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The id of the visible window with exactly that title, or "".
QString windowNamed(const QString& title) {
    return xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).section('\n', 0, 0);
}

bool waitForWindow(const QString& title, bool shown = true) {
    return QTest::qWaitFor([&] { return windowNamed(title).isEmpty() != shown; }, 20000);
}

// QML reports its errors with the file they come from.
bool hasQmlErrors(const QString& log) {
    return log.contains("qrc:/");
}

TEST(AppWindows, FirstStartShowsOnboardingWhosePracticeBoxTakesTheDictation) {
    presetPreferences({{"onboardingDone", "false"}, {"onboardingStep", "2"}});
    RunningApp app("first-start");
    ASSERT_TRUE(waitForWindow("Welcome to Sorvane")) << app.log().toStdString();
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return s["dockIcon"] == true; }));
    ASSERT_TRUE(app.waitForModel()) << app.log().toStdString();

    app.command("next-transcript hello from the practice box\n");
    ASSERT_TRUE(app.commandTaken());
    // The toggle shortcut's way in: the running instance's command line.
    ASSERT_EQ(QProcess::execute(SORVANE_APP_PROGRAM, {"--toggle"}), 0);
    ASSERT_TRUE(app.waitForDictation("listening")) << app.status()["dictation"].toString().toStdString();
    QTest::qWait(500);
    ASSERT_EQ(QProcess::execute(SORVANE_APP_PROGRAM, {"--toggle"}), 0);
    ASSERT_TRUE(app.waitForDictation("done")) << app.status()["dictation"].toString().toStdString();
    EXPECT_EQ(app.status()["lastOutcome"].toString(), "inserted(Sorvane)")
        << "the practice box of our own window took it, nothing was typed elsewhere";
    EXPECT_FALSE(hasQmlErrors(app.log())) << app.log().toStdString();
}

TEST(AppWindows, MainWindowKeysAndTaskBarPresence) {
    presetPreferences({{"onboardingDone", "true"}});
    RunningApp app("main-window", {}, {{"SORVANE_OPEN_MAIN", "1"}});
    ASSERT_TRUE(waitForWindow("Sorvane")) << app.log().toStdString();
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return s["dockIcon"] == true; }));

    const QString window = windowNamed("Sorvane");
    xdotool({"windowactivate", "--sync", window});
    xdotool({"key", "--window", window, "ctrl+w"});
    EXPECT_TRUE(waitForWindow("Sorvane", false));
    EXPECT_TRUE(app.waitFor([](const QJsonObject& s) { return s["dockIcon"] == false; }));

    app.command("open-settings\n");
    ASSERT_TRUE(waitForWindow("Sorvane"));
    const QString again = windowNamed("Sorvane");
    xdotool({"windowactivate", "--sync", again});
    xdotool({"key", "--window", again, "ctrl+q"});
    EXPECT_TRUE(app.waitForExit()) << "Ctrl+Q quits";
    EXPECT_FALSE(hasQmlErrors(app.log())) << app.log().toStdString();
}

} // namespace
