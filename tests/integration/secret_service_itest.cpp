// The keyring client against a real desktop keyring (GNOME Keyring's daemon, started here on the
// session's bus with a keyring of its own, unlocked): a secret stored is found again by its attributes,
// storing again replaces it, removing forgets it, and a locked keyring neither gives nor takes one.

#include "platform/secrets/SecretService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using sorvane::platform::SecretService;

namespace {

// Bus name the daemon takes once it serves secrets. The readiness wait and the direct calls below
// both use it, so they address the same service.
constexpr auto serviceName = "org.freedesktop.secrets";

// The number of items, locked or not, with these attributes.
int itemsWith(const SecretService::Attributes& attributes) {
    QDBusMessage search = QDBusMessage::createMethodCall(serviceName, "/org/freedesktop/secrets",
                                                         "org.freedesktop.Secret.Service", "SearchItems");
    search << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search);
    // An error reply carries at most its message text, so a failed search gives -1 and can't pass
    // for "no items", which is 0.
    if (reply.arguments().size() < 2) return -1;
    return int(qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)).size() +
               qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).size());
}

// Runs the daemon for as long as the object lives. It has to be built, and ready, before a secret
// is looked up or stored.
class Keyring {
public:
    Keyring() {
        const QString home = qEnvironmentVariable("SORVANE_SESSION_TMP") + "/keyring";
        QDir().mkpath(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home);
        daemon_.setProcessEnvironment(env);
        // In the foreground the daemon stays this process's child, so the destructor can end it.
        // With --unlock it reads the keyring's password from standard input.
        daemon_.start("gnome-keyring-daemon",
                      {"--replace", "--foreground", "--unlock", "--components=secrets"});
        daemon_.waitForStarted();
        daemon_.write("a password of the test");
        // The end of input ends the password; with the channel left open the daemon would keep
        // waiting for more.
        daemon_.closeWriteChannel();
        ready_ = QTest::qWaitFor(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName).value();
            },
            15000);
    }
    ~Keyring() {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) daemon_.kill();
    }
    bool ready() const { return ready_; }

private:
    QProcess daemon_;
    bool ready_ = false;
};

} // namespace

TEST(SecretService, KeepsReplacesAndForgetsASecretAndALockedKeyringGivesNothing) {
    Keyring keyring;
    ASSERT_TRUE(keyring.ready());
    SecretService secrets(QDBusConnection::sessionBus());
    // The two sets differ in "purpose" alone, so a lookup that matched on the schema by itself
    // would wrongly find the token under the other set.
    const SecretService::Attributes token{{"xdg:schema", "app.sorvane.Test"}, {"purpose", "token"}};
    const SecretService::Attributes other{{"xdg:schema", "app.sorvane.Test"}, {"purpose", "other"}};

    EXPECT_EQ(QCoro::waitFor(secrets.lookup(token)), std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(secrets.store("Sorvane test", token, "first token")));
    EXPECT_EQ(QCoro::waitFor(secrets.lookup(token)), std::optional<QString>("first token"));
    EXPECT_TRUE(QCoro::waitFor(secrets.store("Sorvane test", token, "nächstes Token")));
    EXPECT_EQ(QCoro::waitFor(secrets.lookup(token)), std::optional<QString>("nächstes Token"));
    // Counted on the bus because lookup gives a single secret and would hide a leftover duplicate.
    EXPECT_EQ(itemsWith(token), 1) << "storing again replaces the item";
    EXPECT_EQ(QCoro::waitFor(secrets.lookup(other)), std::nullopt);

    QCoro::waitFor(secrets.remove(token));
    EXPECT_EQ(QCoro::waitFor(secrets.lookup(token)), std::nullopt);
    EXPECT_EQ(itemsWith(token), 0);

    // Locked: nothing is read or written, and nobody is asked.
    EXPECT_TRUE(QCoro::waitFor(secrets.store("Sorvane test", token, "kept while unlocked")));
    QDBusMessage lock = QDBusMessage::createMethodCall(serviceName, "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "Lock");
    lock << QVariant::fromValue(
        QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/aliases/default")});
    // Without this check, a lock call that failed would show up below as a misleading failure of
    // the client.
    ASSERT_EQ(QDBusConnection::sessionBus().call(lock).type(), QDBusMessage::ReplyMessage);
    // The secret stored just before the lock still exists, so the empty answer comes from the
    // lock.
    EXPECT_EQ(QCoro::waitFor(secrets.lookup(token)), std::nullopt);
    // Uses the set that has no item yet, so the count of 0 afterwards, which includes locked
    // items, proves nothing was written.
    EXPECT_FALSE(QCoro::waitFor(secrets.store("Sorvane test", other, "refused")));
    EXPECT_EQ(itemsWith(other), 0);
}
