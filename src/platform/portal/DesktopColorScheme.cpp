/*
 * Merges two sources, the portal's answer and the palette, into one dark or light result and
 * signals when that result flips. The constructor records the palette's result, subscribes to
 * changes and then reads the current value without blocking. The read, the change signal and
 * palette events all end in setPortal(), which compares the new result with lastAnswer_.
 */
#include "platform/portal/DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace sorvane::platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Older portals wrap the value of Read in two variants, newer ones and SettingChanged in one.
std::optional<bool> preferenceIn(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    return ok ? DesktopColorScheme::fromPortalValue(scheme) : std::nullopt;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent)
    : ColorSchemeSource(parent), bus_(std::move(bus)) {
    if (qApp) qApp->installEventFilter(this);
    // The baseline for setPortal(): with a light palette it is false, so a first portal value of 2
    // stays silent and a 1 emits changed().
    lastAnswer_ = prefersDark();
    if (!bus_.isConnected()) return;
    // (A slot taking the whole message: Qt 6.4 does not deliver this signal to a slot with a variant
    // argument.)
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    // The subscription above comes first, so a change made while this read is under way is still
    // delivered.
    auto read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error reply leaves portal_ untouched, so the palette goes on deciding if no value has
        // come.
        if (!reply.isError()) setPortal(preferenceIn(reply.value().variant()));
    });
}

std::optional<bool> DesktopColorScheme::fromPortalValue(uint value) {
    if (value == 1) return true;
    if (value == 2) return false;
    return std::nullopt;
}

bool DesktopColorScheme::prefersDark() const {
    return portal_.value_or(paletteIsDark());
}

bool DesktopColorScheme::paletteIsDark() const {
    // Lightness runs from 0 to 255: 127 counts as dark, 128 as light. Without an application
    // object the answer is light.
    return qApp && QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void DesktopColorScheme::settingChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // The size test must come first, because the indexing after it needs three arguments.
    if (args.size() == 3 && args[0].toString() == appearanceGroup && args[1].toString() == colorSchemeKey)
        setPortal(preferenceIn(args[2]));
}

void DesktopColorScheme::setPortal(std::optional<bool> preference) {
    portal_ = preference;
    const bool dark = prefersDark();
    if (dark == lastAnswer_) return;
    lastAnswer_ = dark;
    emit changed();
}

bool DesktopColorScheme::eventFilter(QObject* watched, QEvent* event) {
    // Setting the same preference again just recomputes the result: without a portal preference
    // the new palette may flip it, otherwise nothing is emitted.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) setPortal(portal_);
    return false;
}

} // namespace sorvane::platform
