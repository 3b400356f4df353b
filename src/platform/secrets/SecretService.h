#pragma once
// A small client of the desktop's keyring over the Secret Service interface (org.freedesktop.secrets:
// GNOME Keyring, KWallet, KeePassXC): secrets the application must keep between runs but not in its
// settings file, found again by their attributes. Items go into the default collection; nothing here
// prompts the user, so a locked keyring or none on the bus reads as no secret and refuses to store one
// (the caller then keeps nothing). Secrets travel in the "plain" session: the session bus is the
// user's own.

#include <QDBusConnection>
#include <QMap>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace sorvane::platform {

class SecretService {
public:
    using Attributes = QMap<QString, QString>;

    explicit SecretService(QDBusConnection bus);

    // The secret of the first unlocked item with these attributes; none when there is no such item, no
    // keyring or only a locked one.
    QCoro::Task<std::optional<QString>> lookup(Attributes attributes);
    // Stores the secret under the label and attributes, replacing an item with the same attributes.
    // False when there is no keyring, its default collection is locked or the keyring refused.
    QCoro::Task<bool> store(QString label, Attributes attributes, QString secret);
    // Deletes every unlocked item with these attributes.
    QCoro::Task<> remove(Attributes attributes);

private:
    QCoro::Task<std::optional<QString>> openSession();

    QDBusConnection bus_;
};

} // namespace sorvane::platform
