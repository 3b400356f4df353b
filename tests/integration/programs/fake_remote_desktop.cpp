// A stand-in for the desktop portal's RemoteDesktop interface, as its own process on the session bus
// (org.freedesktop.portal.Desktop), for the tests of the portal's keys. It answers the way the portal
// does (a Request path at once, its Response signal after) and writes every call it gets as one JSON
// line on standard output: {"call":"SelectDevices","types":1,"persist_mode":2,"restore_token":"…"},
// {"call":"Start","asked":true}, {"call":"key","keysym":65,"state":1}. "ready" is the first line.
//
//   sorvane-fake-remote-desktop [--refuse] [--honour TOKEN]
//
// --refuse: the user says no when asked. --honour TOKEN: a restore token from an earlier yes, which
// lets Start go through without asking. Every successful Start hands out a new token ("token-<n>-<pid>").

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>

namespace {

void report(const QJsonObject& line) {
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

class Session : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public slots:
    void Close() { report({{"call", "Close"}}); }
};

class RemoteDesktop : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint version READ version)
    Q_PROPERTY(uint AvailableDeviceTypes READ availableDeviceTypes)
public:
    RemoteDesktop(QDBusConnection bus, bool refuse, QString honoured)
        : bus_(bus), refuse_(refuse), honoured_(std::move(honoured)) {}
    uint version() const { return 2; }
    uint availableDeviceTypes() const { return 7; }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        const QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                                    .arg(caller(), options.value("session_handle_token").toString());
        auto* object = new Session;
        object->setParent(this);
        bus_.registerObject(session, object, QDBusConnection::ExportAllSlots);
        sessions_.append(session);
        report({{"call", "CreateSession"}});
        return respond(options, 0, {{"session_handle", session}});
    }
    QDBusObjectPath SelectDevices(const QDBusObjectPath& session, const QVariantMap& options) {
        restoring_ = options.value("restore_token").toString();
        QJsonObject line{{"call", "SelectDevices"},
                         {"known_session", sessions_.contains(session.path())},
                         {"types", int(options.value("types").toUInt())},
                         {"persist_mode", int(options.value("persist_mode").toUInt())}};
        if (options.contains("restore_token")) line.insert("restore_token", restoring_);
        report(line);
        return respond(options, 0, {});
    }
    QDBusObjectPath Start(const QDBusObjectPath& session, const QString&, const QVariantMap& options) {
        const bool asked = restoring_.isEmpty() || restoring_ != honoured_;
        report({{"call", "Start"}, {"known_session", sessions_.contains(session.path())}, {"asked", asked}});
        if (asked && refuse_) return respond(options, 1, {});
        started_ = session.path();
        const QString token =
            QStringLiteral("token-%1-%2").arg(++tokens_).arg(QCoreApplication::applicationPid());
        return respond(options, 0, {{"devices", 1u}, {"restore_token", token}});
    }
    void NotifyKeyboardKeysym(const QDBusObjectPath& session, const QVariantMap&, int keysym, uint state) {
        report({{"call", "key"},
                {"started_session", session.path() == started_},
                {"keysym", keysym},
                {"state", int(state)}});
    }
    void NotifyKeyboardKeycode(const QDBusObjectPath&, const QVariantMap&, int keycode, uint state) {
        report({{"call", "keycode"}, {"keycode", keycode}, {"state", int(state)}});
    }

private:
    // The caller's name as the portal writes it into request and session paths.
    QString caller() const { return message().service().mid(1).replace('.', '_'); }
    // The request path now, the Response signal right after the reply.
    QDBusObjectPath respond(const QVariantMap& options, uint code, const QVariantMap& results) {
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(caller(), options.value("handle_token").toString());
        QTimer::singleShot(0, this, [this, path, code, results] {
            QDBusMessage response =
                QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            response << code << results;
            bus_.send(response);
        });
        return QDBusObjectPath(path);
    }

    QDBusConnection bus_;
    bool refuse_;
    QString honoured_;
    QString restoring_;
    QString started_;
    QStringList sessions_;
    int tokens_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool refuse = args.contains("--refuse");
    const qsizetype honour = args.indexOf("--honour");
    const QString honoured = honour >= 0 ? args.value(honour + 1) : QString();

    QDBusConnection bus = QDBusConnection::sessionBus();
    RemoteDesktop portal(bus, refuse, honoured);
    if (!bus.registerObject("/org/freedesktop/portal/desktop", &portal,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService("org.freedesktop.portal.Desktop")) {
        std::fprintf(stderr, "fake-remote-desktop: cannot own org.freedesktop.portal.Desktop\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_remote_desktop.moc"
