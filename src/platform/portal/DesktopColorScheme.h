#pragma once
// The desktop's light or dark preference from the freedesktop settings portal
// ("org.freedesktop.appearance" "color-scheme") when it answers, else from the lightness of the
// application palette's window colour. Either source reports its changes.

#include "platform/ColorScheme.h"

#include <QDBusConnection>
#include <QObject>
#include <optional>

class QDBusMessage;

namespace sorvane::platform {

class DesktopColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    // Asks the portal on the given bus (the session bus by default); until it answers, and whenever it
    // says "no preference" or is missing, the palette decides.
    explicit DesktopColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);

    bool prefersDark() const override;
    // The portal's current answer: true for dark, false for light, nothing for no preference or no portal.
    std::optional<bool> portalPreference() const { return portal_; }

    // The portal's "color-scheme" value (1 prefer dark, 2 prefer light, anything else no preference).
    static std::optional<bool> fromPortalValue(uint value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    void setPortal(std::optional<bool> preference);
    bool paletteIsDark() const;

    QDBusConnection bus_;
    std::optional<bool> portal_;
    bool lastAnswer_ = false;
};

} // namespace sorvane::platform
