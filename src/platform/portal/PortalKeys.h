#pragma once
// Synthetic keys for native Wayland windows through the desktop portal's RemoteDesktop interface (GNOME,
// KDE). At start a portal session is made for the keyboard alone, persistent until the user revokes it:
// the first time the desktop asks the user once; the restore token it hands back is kept, so later starts
// (with the newest token) ask nothing. Keys go as keysyms (NotifyKeyboardKeysym): the desktop finds them
// in the layout in use, so a chord or a text means the same on every layout. Until the session has
// started, and after a refusal or the session's end, nothing can be sent and the next path is tried.

#include "platform/KeySynthesizer.h"
#include "platform/portal/PortalRequests.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace sorvane::platform {

namespace Portal {
inline constexpr auto remoteDesktop = "org.freedesktop.portal.RemoteDesktop";
} // namespace Portal

class PortalKeys : public QObject, public KeySynthesizer {
    Q_OBJECT

public:
    // Where the restore token lives between runs (the desktop's keyring: the token lets whoever holds it
    // send keys without asking).
    struct TokenStore {
        std::function<QCoro::Task<QString>()> load; // empty: none kept
        std::function<void(const QString&)> save;   // an empty token forgets it
    };
    enum class State { starting, started, refused, closed };

    // Starts the session at once (asynchronously).
    PortalKeys(QDBusConnection bus, TokenStore tokens, QObject* parent = nullptr);
    ~PortalKeys() override;

    bool paste(PasteChord chord) override;
    bool type(const QString& text) override;
    bool canSend() const override { return state_ == State::started; }
    core::NativeKeys nativeKeys() const override {
        return canSend() ? core::NativeKeys::portalAllowed : core::NativeKeys::portalToAllow;
    }

    State state() const { return state_; }
    // Why the session did not start or ended (for diagnostics; no token in it).
    const std::string& problem() const { return problem_; }

    // The portal's device type bit of the keyboard and the persist mode "until revoked".
    static constexpr uint keyboardDevice = 1;
    static constexpr uint persistUntilRevoked = 2;

signals:
    void stateChanged();

private slots:
    void onSessionClosed();

private:
    QCoro::Task<> start();
    void setState(State state, std::string problem = {});
    void sendKeysym(std::uint32_t keysym, bool pressed);

    PortalRequests requests_;
    TokenStore tokens_;
    QString session_;
    State state_ = State::starting;
    std::string problem_;
    std::shared_ptr<bool> destroyed_ = std::make_shared<bool>(false);
};

} // namespace sorvane::platform
