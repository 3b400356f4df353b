// The real application with its interface in the headless session: the first start shows onboarding and
// its practice box receives the dictation instead of another program; the main window shows on demand,
// puts the application in the task bar, closes with Ctrl+W (the task-bar presence goes), Ctrl+H hides
// the application's windows, Ctrl+M minimises, Ctrl+Q quits, every window shown again keeps these keys,
// and the main window keeps its frame; the views load without a QML error.
#include "integration/running_app.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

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

// Types keys as a keyboard does (XTest) into the visible window with that title, once the window manager
// has made it the active window.
bool typeInto(const QString& title, const QString& keys) {
    const QString window = windowNamed(title);
    if (window.isEmpty()) return false;
    xdotool({"windowactivate", "--sync", window});
    if (!QTest::qWaitFor([&] { return xdotool({"getactivewindow"}) == QString::number(window.toULong()); },
                         10000))
        return false;
    xdotool({"key", keys});
    return true;
}

TEST(AppWindows, MainWindowKeysAndTaskBarPresence) {
    presetPreferences({{"onboardingDone", "true"}});
    RunningApp app("main-window", {}, {{"SORVANE_OPEN_MAIN", "1"}});
    ASSERT_TRUE(waitForWindow("Sorvane")) << app.log().toStdString();
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return s["dockIcon"] == true; }));

    // Keys are typed as a keyboard does (XTest) into the active window: keys sent to a window as events
    // (XSendEvent) were at times never delivered to the focus under load.
    ASSERT_TRUE(typeInto("Sorvane", "ctrl+w"));
    EXPECT_TRUE(waitForWindow("Sorvane", false));
    EXPECT_TRUE(app.waitFor([](const QJsonObject& s) { return s["dockIcon"] == false; }));

    // Ctrl+H hides the application: its windows go, it stays in the tray.
    app.command("open-settings\n");
    ASSERT_TRUE(waitForWindow("Sorvane"));
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return s["dockIcon"] == true; }));
    ASSERT_TRUE(typeInto("Sorvane", "ctrl+h"));
    EXPECT_TRUE(waitForWindow("Sorvane", false));
    EXPECT_TRUE(app.waitFor([](const QJsonObject& s) { return s["dockIcon"] == false; }));
    EXPECT_EQ(app.process().state(), QProcess::Running);

    app.command("open-settings\n");
    ASSERT_TRUE(waitForWindow("Sorvane"));
    ASSERT_TRUE(typeInto("Sorvane", "ctrl+q"));
    EXPECT_TRUE(app.waitForExit()) << "Ctrl+Q quits";
    EXPECT_FALSE(hasQmlErrors(app.log())) << app.log().toStdString();
}

// A window brought back keeps its keys, however it went: closed with Ctrl+W, minimised with Ctrl+M or by
// the window manager, every window of the application hidden with Ctrl+H. Each key below is typed into the
// window shown again after the one before; Ctrl+Q at the end quits from a window shown four times.
TEST(AppWindows, EveryWindowKeepsItsKeysWhenShownAgain) {
    presetPreferences({{"onboardingDone", "true"}, {"showPillWhileIdle", "true"}});
    RunningApp app("keys-kept", {}, {{"SORVANE_OPEN_MAIN", "1"}});
    ASSERT_TRUE(waitForWindow("Sorvane")) << app.log().toStdString();
    struct Window {
        const char* title;
        const char* command; // shows it again
    };
    const Window windows[] = {{"Welcome to Sorvane", "open-onboarding\n"}, {"Sorvane", "open-settings\n"}};
    const auto gone = [](const QString& title) {
        return QTest::qWaitFor([&] { return windowNamed(title).isEmpty(); }, 10000);
    };
    for (const Window& window : windows) {
        app.command(window.command);
        ASSERT_TRUE(waitForWindow(window.title)) << window.title;
        for (const char* hide : {"ctrl+w", "ctrl+m", "minimise", "ctrl+h"}) {
            if (QString(hide) == "minimise")
                xdotool({"windowminimize", "--sync", windowNamed(window.title)});
            else
                ASSERT_TRUE(typeInto(window.title, hide)) << window.title << " took no keys before " << hide;
            EXPECT_TRUE(gone(window.title)) << window.title << " stayed after " << hide;
            app.command(window.command);
            ASSERT_TRUE(waitForWindow(window.title)) << window.title << " did not come back after " << hide;
        }
        if (QString(window.title) != "Sorvane") {
            ASSERT_TRUE(typeInto(window.title, "ctrl+w"));
            EXPECT_TRUE(gone(window.title)) << window.title << " shown again did not close with Ctrl+W";
        }
    }
    ASSERT_TRUE(typeInto("Sorvane", "ctrl+q"));
    EXPECT_TRUE(app.waitForExit()) << "Ctrl+Q in the main window shown again quits";
    EXPECT_FALSE(hasQmlErrors(app.log())) << app.log().toStdString();
}

// "X Y WIDTH HEIGHT" of a window as the X server has it.
QString geometryOf(const QString& window) {
    const QString shell = xdotool({"getwindowgeometry", "--shell", window});
    QStringList values;
    for (const char* name : {"X=", "Y=", "WIDTH=", "HEIGHT="})
        for (const QString& line : shell.split('\n'))
            if (line.startsWith(name)) values << line.mid(int(qstrlen(name)));
    return values.join(' ');
}

// Ctrl+M minimises the main window; it comes back where the user left it, at the size left, after the
// application has quit.
TEST(AppWindows, TheMainWindowKeepsItsFrameAndCtrlMMinimises) {
    presetPreferences({{"onboardingDone", "true"}});
    QString left;
    {
        RunningApp app("frame-kept", {}, {{"SORVANE_OPEN_MAIN", "1"}});
        ASSERT_TRUE(waitForWindow("Sorvane")) << app.log().toStdString();
        QTest::qWait(500); // the window manager has placed it
        xdotool({"windowactivate", "--sync", windowNamed("Sorvane")});
        xdotool({"key", "ctrl+m"});
        EXPECT_TRUE(waitForWindow("Sorvane", false)) << "minimised";
        app.command("open-settings\n");
        ASSERT_TRUE(waitForWindow("Sorvane"));

        const QString window = windowNamed("Sorvane");
        xdotool({"windowsize", "--sync", window, "900", "640"});
        xdotool({"windowmove", "--sync", window, "130", "90"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return (left = geometryOf(window)).endsWith("900 640"); }, 5000))
            << left.toStdString();
        QTest::qWait(300);
        left = geometryOf(window);
        xdotool({"windowactivate", "--sync", window});
        xdotool({"key", "ctrl+w"});
        ASSERT_TRUE(waitForWindow("Sorvane", false));
        app.command("quit\n");
        ASSERT_TRUE(app.waitForExit());
    }
    RunningApp again("frame-restored", {}, {{"SORVANE_OPEN_MAIN", "1"}});
    ASSERT_TRUE(waitForWindow("Sorvane")) << again.log().toStdString();
    QString shown;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (shown = geometryOf(windowNamed("Sorvane"))) == left; }, 5000))
        << "where and as large as it was left: " << left.toStdString() << ", shown " << shown.toStdString();
}

} // namespace

namespace {

// A tray host on the session bus: the StatusNotifier watcher that panels run, recording the items that
// register with it.
class TrayWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    QStringList registered;
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return registered; }
public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        registered << (service.startsWith('/') ? message.service() + service : service);
    }
    void RegisterStatusNotifierHost(const QString&) {}
};

TEST(AppWindows, TheTrayIconRegistersWithTheDesktopsTrayAndTellsTheState) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    TrayWatcher watcher;
    ASSERT_TRUE(bus.registerObject("/StatusNotifierWatcher", &watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService("org.kde.StatusNotifierWatcher"));
    presetPreferences({{"onboardingDone", "true"}});
    RunningApp app("tray");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registered.isEmpty(); }, 20000))
        << app.log().toStdString();

    // The item's service and path, as the host reads them.
    QString service = watcher.registered.front(), path = "/StatusNotifierItem";
    if (const auto slash = service.indexOf('/'); slash > 0) {
        path = service.mid(slash);
        service = service.left(slash);
    }
    // The tooltip (icon name, pixmaps, title, text) carries the icon's accessible label.
    const auto tooltipTitle = [&]() -> QString {
        const QDBusMessage get =
            QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get")
            << QString("org.kde.StatusNotifierItem") << QString("ToolTip");
        const QDBusMessage reply = bus.call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        const QDBusArgument tip = reply.arguments()[0].value<QDBusVariant>().variant().value<QDBusArgument>();
        QString iconName, title, text;
        tip.beginStructure();
        tip >> iconName;
        tip.beginArray();
        while (!tip.atEnd()) {
            int width = 0, height = 0;
            QByteArray pixels;
            tip.beginStructure();
            tip >> width >> height >> pixels;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title >> text;
        tip.endStructure();
        return title;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return tooltipTitle() == "Sorvane"; }, 10000))
        << tooltipTitle().toStdString();
    EXPECT_FALSE(hasQmlErrors(app.log())) << app.log().toStdString();
    bus.unregisterService("org.kde.StatusNotifierWatcher");
}

} // namespace

#include "app_windows_itest.moc"

// Tab walks the sidebar's sections and every control of the settings page, and a second accessibility
// client sees each focused control with a role and a name a screen reader can say.
TEST(AppWindows, TabReachesEverySettingAndEachHasANameOnTheAccessibilityBus) {
    presetPreferences({{"onboardingDone", "true"}});
    RunningApp app("keyboard");
    ASSERT_TRUE(app.waitFor([](const QJsonObject& s) { return !s.isEmpty(); }));
    app.command("open-settings\n");
    ASSERT_TRUE(waitForWindow("Sorvane"));
    const QString window = windowNamed("Sorvane");
    xdotool({"windowactivate", "--sync", window});

    const QString pid = QString::number(app.process().processId());
    const auto focused = [&]() -> std::optional<QJsonObject> {
        QProcess probe;
        probe.start(SORVANE_ATSPI_PROBE, {"text", pid});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0) return std::nullopt;
        return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    };
    // Typed as a keyboard does (XTest), as above.
    const auto tab = [&] {
        xdotool({"key", "Tab"});
        QTest::qWait(150);
    };
    // The window's content takes the keyboard focus with the first Tab once the window is active.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            tab();
            return focused().has_value();
        },
        10000));
    QStringList seen;
    for (int i = 0; i < 40; ++i) {
        tab();
        const auto element = focused();
        ASSERT_TRUE(element) << "the focus left the window after " << seen.join(", ").toStdString();
        const QString role = (*element)["role"].toString(), name = (*element)["name"].toString();
        EXPECT_FALSE(name.isEmpty()) << "a focused " << role.toStdString() << " without a name after "
                                     << seen.join(", ").toStdString();
        seen << role + " " + name;
    }
    for (const char* expected :
         {"page tab Home", "page tab Settings", "check box Learn from my corrections", "check box Sounds",
          "check box Mute media while dictating", "check box Launch at login"})
        EXPECT_TRUE(seen.contains(QString(expected)))
            << expected << " not in " << seen.join(", ").toStdString();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [](const QString& s) { return s.startsWith("combo box Microphone: "); }));
}
