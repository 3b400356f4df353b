// Sorvane on the session bus of the headless session: the app.sorvane.Sorvane service with its command
// lines and the second-launch rule, and the global shortcuts registered with a stand-in desktop portal
// (org.freedesktop.portal.GlobalShortcuts) that runs on its own thread and connection, as the real one
// runs in its own process.
#include "app/shell/RemoteControl.h"
#include "app/shortcuts/GlobalShortcuts.h"
#include "platform/portal/PortalShortcutGrabber.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using sorvane::app::GlobalShortcuts;
using sorvane::app::RemoteControl;
using sorvane::core::GlobalShortcut;
using sorvane::core::RecordedShortcut;
using sorvane::platform::PortalShortcutGrabber;
using sorvane::platform::PortalShortcut;
using sorvane::platform::PortalShortcutList;
namespace RemoteCommands = sorvane::app::RemoteCommands;
using Command = RemoteCommands::Command;
using Action = GlobalShortcuts::Action;
using sorvane::testing::awaitTask;

namespace {

// Events of this thread are handled while it waits, so D-Bus calls and signals meant for objects
// here still arrive; a plain sleep would hold them back.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000) {
    return QTest::qWaitFor(condition, ms);
}

// ---- the service and its command lines ----

struct RemoteControlOnTheBus : ::testing::Test {
    QDBusConnection bus = QDBusConnection::sessionBus();
    std::unique_ptr<RemoteControl> running;

    // The service is built but its name isn't claimed: some tests claim it themselves, one leaves
    // that to beforeLaunch, and one needs the name to stay free.
    void SetUp() override {
        ASSERT_TRUE(bus.isConnected());
        running = std::make_unique<RemoteControl>(bus);
    }
    // A second process's connection to the same bus.
    static QDBusConnection secondConnection(const QString& name) {
        // QtDBus keeps connections by name and hands back the existing one for a name already in
        // use, so each simulated process needs a name of its own.
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }
};

TEST_F(RemoteControlOnTheBus, EachCommandReachesTheRunningInstance) {
    ASSERT_EQ(running->claim(), RemoteControl::Claim::owned);
    QSignalSpy toggle(running.get(), &RemoteControl::toggleRequested);
    QSignalSpy paste(running.get(), &RemoteControl::pasteLastRequested);
    QSignalSpy correct(running.get(), &RemoteControl::correctLastRequested);
    QSignalSpy show(running.get(), &RemoteControl::showMainRequested);
    struct Case {
        const char* argument;
        QSignalSpy* spy;
    };
    const auto client = secondConnection(QStringLiteral("client"));
    for (const Case& c :
         {Case{"--toggle", &toggle}, Case{"--paste-last", &paste}, Case{"--correct-last", &correct}}) {
        // beforeLaunch takes the launching process's own service object as well. This one sits on
        // the client's connection, while the spies watch the running instance.
        RemoteControl unused(client);
        const int before = int(c.spy->count());
        auto launching = RemoteCommands::beforeLaunch(
            {QStringLiteral("sorvane"), QString::fromLatin1(c.argument)}, client, unused);
        // A value is the exit code the launching process should end with; no value means the
        // launch goes on, as the next test shows.
        EXPECT_EQ(awaitTask(std::move(launching)), std::optional<int>(0)) << c.argument;
        EXPECT_EQ(c.spy->count(), before + 1) << c.argument;
    }
    // Show-main has no command-line flag, so it is sent directly. Here no value means there was no
    // error text, unlike the result of beforeLaunch.
    auto showing = RemoteCommands::send(client, Command::showMain);
    EXPECT_EQ(awaitTask(std::move(showing)), std::nullopt);
    EXPECT_EQ(show.count(), 1);
    // One signal for each of the three flags and none more: no command, show-main included, set
    // off a second action as well.
    EXPECT_EQ(toggle.count() + paste.count() + correct.count(), 3);
}

TEST_F(RemoteControlOnTheBus, ASecondLaunchShowsTheRunningInstanceAndEnds) {
    // No claim is made before this, so the launch itself has to take the name; the second launch
    // below depends on that.
    auto first = RemoteCommands::beforeLaunch({QStringLiteral("sorvane")}, bus, *running);
    EXPECT_EQ(awaitTask(std::move(first)), std::nullopt); // the first launch goes on
    QSignalSpy show(running.get(), &RemoteControl::showMainRequested);

    const auto second = secondConnection(QStringLiteral("second"));
    RemoteControl secondService(second);
    auto launching = RemoteCommands::beforeLaunch({QStringLiteral("sorvane")}, second, secondService);
    EXPECT_EQ(awaitTask(std::move(launching)), std::optional<int>(0));
    EXPECT_EQ(show.count(), 1);
    // Asked again after its launch has ended, the second instance still finds the name held by the
    // first.
    EXPECT_EQ(secondService.claim(), RemoteControl::Claim::otherInstance);
}

TEST_F(RemoteControlOnTheBus, CommandsFailPlainlyWhenSorvaneIsNotRunning) {
    // Nobody has claimed the name in this test, so the send has no receiver and returns its error
    // text.
    auto sending = RemoteCommands::send(bus, Command::toggle);
    EXPECT_EQ(awaitTask(std::move(sending)),
              std::optional<QString>(QStringLiteral("Sorvane is not running.")));
    // A command flag without a running instance ends the launch with exit code 1 instead of
    // starting the application to carry it out.
    auto launching = RemoteCommands::beforeLaunch({QStringLiteral("sorvane"), QStringLiteral("--paste-last")},
                                                  bus, *running);
    EXPECT_EQ(awaitTask(std::move(launching)), std::optional<int>(1));
    // The failed command launch must not have claimed the name on its way out, although it was
    // handed a service object that could.
    EXPECT_FALSE(bus.interface()->isServiceRegistered(RemoteControl::serviceName).value());
}

TEST_F(RemoteControlOnTheBus, AnotherProgramOfTheUserCanCallIt) {
    ASSERT_EQ(running->claim(), RemoteControl::Claim::owned);
    QSignalSpy toggle(running.get(), &RemoteControl::toggleRequested);
    QProcess dbusSend;
    // Destination, path and method are spelled out rather than taken from RemoteControl's
    // constants, so renaming one of them there fails here, as it would break users' own scripts.
    dbusSend.start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=app.sorvane.Sorvane"), QStringLiteral("/app/sorvane/Sorvane"),
                    QStringLiteral("app.sorvane.Sorvane.Toggle")});
    // The call is answered on this very thread while dbus-send waits for the reply.
    // QProcess::waitForFinished would block without handling events, and the two would wait for
    // each other until the timeout.
    ASSERT_TRUE(waitUntil([&] { return dbusSend.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(dbusSend.exitCode(), 0) << dbusSend.readAllStandardError().toStdString();
    EXPECT_EQ(toggle.count(), 1);
}

TEST(RemoteCommandLine, OnlyTheThreeActionFlagsAreCommands) {
    struct Case {
        QStringList arguments;
        std::optional<Command> command;
    };
    // The third case puts a Qt option and its value ahead of the flag, which must still be found.
    // The last one keeps show-main out of the command line although it exists as a command.
    for (const Case& c : {Case{{"sorvane"}, std::nullopt}, Case{{"sorvane", "--toggle"}, Command::toggle},
                          Case{{"sorvane", "-platform", "xcb", "--paste-last"}, Command::pasteLast},
                          Case{{"sorvane", "--correct-last"}, Command::correctLast},
                          Case{{"--toggle"}, std::nullopt}, // the program's own name is no argument
                          Case{{"sorvane", "--show-main"}, std::nullopt}})
        EXPECT_EQ(RemoteCommands::fromArguments(c.arguments), c.command)
            << c.arguments.join(' ').toStdString();
}

// ---- the desktop portal ----

// What the stand-in portal was asked and how it answers.
struct PortalScript {
    std::mutex lock;
    uint createResponse = 0;               // the response code of CreateSession
    uint bindResponse = 0;                 // the response code of BindShortcuts
    QStringList unbound;                   // ids the portal leaves out of a successful bind
    std::vector<PortalShortcutList> binds; // every BindShortcuts request's shortcuts
    QStringList sessions;                  // every session created
    QStringList closed;                    // every session closed
};

// One is made for each CreateSession and exported at the session's path, so a client's Close call
// lands here. It just records the path; the object itself stays until the portal is deleted.
class StandInSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    StandInSession(PortalScript& script, QString path) : script_(script), path_(std::move(path)) {}
public slots:
    void Close() {
        std::lock_guard g(script_.lock);
        script_.closed.append(path_);
    }

private:
    PortalScript& script_;
    QString path_;
};

// QDBusContext gives the slots the D-Bus message being handled, from which the caller's bus name
// is read. That message is there only during a call, so paths are worked out before a slot
// returns.
class StandInPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    StandInPortal(PortalScript& script, QDBusConnection bus) : script_(script), bus_(bus) {}
    uint version() const { return 1; }

    // Sends the signal as a broadcast that names its session, so a listener has to compare the
    // session itself. Must run on the portal's thread; PortalThread::activate sees to that.
    void activate(const QString& session, const QString& id) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
        bus_.send(signal);
    }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        // With caller :1.42 and token abc the path ends in session/1_42/abc.
        const QString session =
            QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                .arg(sender(), options.value(QStringLiteral("session_handle_token")).toString());
        uint code;
        {
            std::lock_guard g(script_.lock);
            script_.sessions.append(session);
            code = script_.createResponse;
        }
        auto* object = new StandInSession(script_, session);
        // The portal owns the session objects, so deleting it deletes them on the same thread.
        object->setParent(this);
        bus_.registerObject(session, object, QDBusConnection::ExportAllSlots);
        // The handle goes out as a string, not as an object path, which is how the real portal
        // sends it.
        return respond(options, code, {{QStringLiteral("session_handle"), session}});
    }
    // QtDBus finds the list's D-Bus type by the name written here: spelled out in full.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath&,
                                  const sorvane::platform::PortalShortcutList& shortcuts, const QString&,
                                  const QVariantMap& options) {
        uint code;
        PortalShortcutList bound;
        {
            std::lock_guard g(script_.lock);
            // Recorded before the answer is chosen, so a bind that is then refused counts in
            // bindCount as well.
            script_.binds.push_back(shortcuts);
            code = script_.bindResponse;
            // Ids in unbound are left out while the response code stays as it is: with pasteLast
            // in it, three shortcuts asked give a successful answer listing two.
            for (const PortalShortcut& s : shortcuts)
                if (!script_.unbound.contains(s.id))
                    bound.append(
                        {s.id,
                         {{QStringLiteral("description"), s.properties.value(QStringLiteral("description"))},
                          {QStringLiteral("trigger_description"), QStringLiteral("as asked")}}});
        }
        return respond(options, code, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }

private:
    // The caller's name as the portal writes it into request paths.
    QString sender() const { return message().service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_')); }
    // Answers a request the way the portal does: the request path now, the Response signal after it.
    QDBusObjectPath respond(const QVariantMap& options, uint code, const QVariantMap& results) {
        // The client chose the token, so it can work out this path beforehand and listen for the
        // Response before it makes the call.
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender(), options.value(QStringLiteral("handle_token")).toString());
        // Waits for the next turn of the event loop, so the method's reply leaves before the
        // signal. The values are copied because the options are gone by then, and with this as
        // context nothing fires once the portal is deleted.
        QTimer::singleShot(0, this, [this, path, code, results] {
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            // Any code but 0 goes out with an empty map, so a refused request gives the client
            // neither a handle nor a shortcut list.
            response << code << (code == 0 ? results : QVariantMap());
            bus_.send(response);
        });
        return QDBusObjectPath(path);
    }

    PortalScript& script_;
    QDBusConnection bus_;
};

// Runs the stand-in portal on a thread and bus connection of its own.
class PortalThread {
public:
    // Declared first and so destroyed last: the portal and its sessions hold references to it.
    PortalScript script;

    PortalThread() {
        // QtDBus must know how to read and write the shortcut list before a slot taking one can be
        // called.
        sorvane::platform::Portal::registerTypes();
        // Whatever is invoked on context_ from now on runs on the portal's thread, which is how
        // the connection and the portal come to belong there.
        context_.moveToThread(&thread_);
        thread_.start();
        // Blocks until the setup has run, so ready_ is settled when the constructor returns. The
        // thread has to be running already, or this would never come back.
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                // A name of its own gives a connection of its own. On the shared session
                // connection the application and the portal would be the same client of the bus.
                bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
                    QDBusConnection::SessionBus, QStringLiteral("stand-in portal")));
                portal_ = new StandInPortal(script, *bus_);
                // The object is exported before the name is taken, so a client that sees the name
                // also finds the object.
                bus_->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal_,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
                ready_ = bus_->registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
            },
            Qt::BlockingQueuedConnection);
    }
    ~PortalThread() {
        // Teardown runs on the portal's thread and undoes the setup in reverse: the name goes
        // first so no new client turns up, then the portal, then its connection.
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                bus_->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
                delete portal_;
                bus_.reset();
                // Closes the connection and frees its name; otherwise the next test's PortalThread
                // would be handed this old one.
                QDBusConnection::disconnectFromBus(QStringLiteral("stand-in portal"));
                // An object can be moved away only from the thread it belongs to, so this happens
                // here, before the thread ends. The test's thread then destroys context_ as its
                // own.
                context_.moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool ready() const { return ready_; }
    void activate(const QString& session, const QString& id) {
        // Queued to the portal's thread: it returns before the signal is sent, so tests wait for
        // the effect. Several calls keep their order.
        QMetaObject::invokeMethod(&context_, [this, session, id] { portal_->activate(session, id); });
    }
    std::size_t bindCount() {
        std::lock_guard g(script.lock);
        return script.binds.size();
    }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<QDBusConnection> bus_;
    StandInPortal* portal_ = nullptr;
    // Written on the portal's thread and read on the test's.
    std::atomic<bool> ready_ = false;
};

struct ShortcutsThroughThePortal : ::testing::Test {
    // Comes before shortcuts, so it is destroyed after them and the portal is still on the bus
    // while the grabber is taken down.
    std::unique_ptr<PortalThread> portal = std::make_unique<PortalThread>();
    // Not owned: shortcuts takes the grabber over in SetUp, and this pointer remains for the spies
    // and the session handle.
    PortalShortcutGrabber* grabber = nullptr;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::vector<Action> actions;

    void SetUp() override {
        ASSERT_TRUE(portal->ready());
        auto g = std::make_unique<PortalShortcutGrabber>(QDBusConnection::sessionBus());
        grabber = g.get();
        shortcuts = std::make_unique<GlobalShortcuts>(std::move(g));
        shortcuts->onAction = [this](Action a) { actions.push_back(a); };
    }
    void registerAll() {
        // The spy exists before the request is made, so the signal can't be missed.
        QSignalSpy finished(grabber, &PortalShortcutGrabber::bindFinished);
        shortcuts->registerShortcuts(GlobalShortcut::controlOptionSpace, GlobalShortcut::controlCommandV,
                                   RecordedShortcut(8, 0x1800, "C"));
        ASSERT_TRUE(finished.wait(5000));
    }
};

TEST_F(ShortcutsThroughThePortal, TheThreeShortcutsAreBoundTogetherWithTheirTriggers) {
    registerAll();
    // All three travel in one request; a bind for each shortcut would count 3.
    ASSERT_EQ(portal->bindCount(), 1u);
    // Keyed by id, so the order of the shortcuts within the request doesn't matter.
    std::map<QString, std::pair<QString, QString>> bound;
    for (const PortalShortcut& s : portal->script.binds.front())
        bound[s.id] = {s.properties.value(QStringLiteral("description")).toString(),
                       s.properties.value(QStringLiteral("preferred_trigger")).toString()};
    EXPECT_EQ(bound, (std::map<QString, std::pair<QString, QString>>{
                         {"toggleDictation", {"Start/stop dictation", "CTRL+ALT+space"}},
                         {"pasteLast", {"Paste last transcript", "CTRL+LOGO+v"}},
                         {"correctLast", {"Correct last dictation", "CTRL+ALT+c"}}}));
    EXPECT_TRUE(shortcuts->failed().empty());
    // The grabber must have taken over the handle from the response, since activations are matched
    // against it.
    EXPECT_EQ(grabber->sessionHandle(), portal->script.sessions.back());
}

TEST_F(ShortcutsThroughThePortal, ActivationsOfOurSessionReachTheirActions) {
    registerAll();
    // Two activations that count are mixed with one from a foreign session, using a valid id, and
    // one of our session with an unknown id.
    portal->activate(portal->script.sessions.back(), QStringLiteral("pasteLast"));
    portal->activate(QStringLiteral("/org/freedesktop/portal/desktop/session/other/app"),
                     QStringLiteral("toggleDictation"));
    portal->activate(portal->script.sessions.back(), QStringLiteral("somethingElse"));
    portal->activate(portal->script.sessions.back(), QStringLiteral("correctLast"));
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 2; }));
    // The two expected actions are already in; the extra time lets a wrong third one show up
    // before the comparison.
    QTest::qWait(100);
    EXPECT_EQ(actions, (std::vector<Action>{Action::pasteLast, Action::correctLast}));
}

TEST_F(ShortcutsThroughThePortal, AChangeBindsInANewSessionAndClosesTheOld) {
    registerAll();
    const QString first = portal->script.sessions.back();
    QSignalSpy finished(grabber, &PortalShortcutGrabber::bindFinished);
    // Dictation is switched off and the correction has no shortcut, so one of the three is left to
    // bind.
    shortcuts->registerShortcuts(GlobalShortcut::off, GlobalShortcut::commandShiftV, std::nullopt);
    ASSERT_TRUE(finished.wait(5000));
    // The close reaches the portal's thread on its own schedule, possibly after bindFinished, so
    // it is waited for.
    ASSERT_TRUE(waitUntil([&] { return portal->script.closed.contains(first); }));
    ASSERT_EQ(portal->bindCount(), 2u);
    const PortalShortcutList& second = portal->script.binds.back();
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second.front().id, QStringLiteral("pasteLast"));
    EXPECT_EQ(second.front().properties.value(QStringLiteral("preferred_trigger")).toString(),
              "SHIFT+LOGO+v");
    // The old session's activations no longer count.
    portal->activate(first, QStringLiteral("pasteLast"));
    // Sent after the old session's activation, so by the time this one arrives the other has had
    // its chance; had it counted, there would be two actions.
    portal->activate(portal->script.sessions.back(), QStringLiteral("pasteLast"));
    ASSERT_TRUE(waitUntil([&] { return !actions.empty(); }));
    QTest::qWait(100);
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ShortcutsThroughThePortal, WhatThePortalDoesNotBindFails) {
    {
        // The portal's thread is already running, so its script is changed under the lock.
        std::lock_guard g(portal->script.lock);
        portal->script.unbound = {QStringLiteral("pasteLast")};
    }
    registerAll();
    EXPECT_EQ(shortcuts->failed(), (std::set<Action>{Action::pasteLast}));
    // The message shows the shortcut in the user's terms: what was asked of the portal as
    // CTRL+LOGO+v reads Ctrl+Super+V.
    EXPECT_EQ(shortcuts->failureText(2), QStringLiteral("Ctrl+Super+V is taken by another app — pick another"));

    {
        std::lock_guard g(portal->script.lock);
        // Cleared so that the response code alone accounts for the failures that follow.
        portal->script.unbound.clear();
        portal->script.bindResponse = 1; // the user cancelled the portal's dialog
    }
    registerAll();
    // A cancelled bind lists no shortcuts, so all three fail, including the two that were bound a
    // moment ago.
    EXPECT_EQ(shortcuts->failed().size(), 3u);
}

TEST(PortalAvailability, OnlyABusWithThePortalOffersGlobalShortcuts) {
    EXPECT_FALSE(sorvane::platform::Portal::offersGlobalShortcuts(QDBusConnection::sessionBus()));
    PortalThread portal;
    ASSERT_TRUE(portal.ready());
    EXPECT_TRUE(sorvane::platform::Portal::offersGlobalShortcuts(QDBusConnection::sessionBus()));
}

TEST(PortalAvailability, WithoutAPortalEveryShortcutFails) {
    auto g = std::make_unique<PortalShortcutGrabber>(QDBusConnection::sessionBus());
    auto* grabber = g.get();
    GlobalShortcuts shortcuts(std::move(g));
    QSignalSpy finished(grabber, &PortalShortcutGrabber::bindFinished);
    shortcuts.registerShortcuts(GlobalShortcut::optionSpace, GlobalShortcut::controlCommandV, std::nullopt);
    // bindFinished must come even with nobody to answer; otherwise callers would wait for a result
    // forever.
    ASSERT_TRUE(finished.wait(5000));
    // The correction was never asked for, so it isn't among the failures: two requested, two
    // failed.
    EXPECT_EQ(shortcuts.failed(), (std::set<Action>{Action::toggleDictation, Action::pasteLast}));
}

} // namespace

#include "session_bus_itest.moc"
