// The desktop's colour scheme through the freedesktop settings portal on the session bus: a stand-in
// portal answers Read and sends SettingChanged; the theme's "system" appearance follows it, and falls
// back to the palette when the portal has no preference.
#include "platform/portal/DesktopColorScheme.h"
#include "ui/theme/Theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvane::ui;
using sorvane::platform::DesktopColorScheme;

namespace {

// The settings interface of the desktop portal, answering like older portals (a variant in a variant).
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;
    int reads = 0;

    void change(uint value) {
        scheme = value;
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                                         "org.freedesktop.portal.Settings", "SettingChanged");
        signal << QString("org.freedesktop.appearance") << QString("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        QDBusConnection(bus).send(signal);
    }

    QString bus;

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        ++reads;
        if (group != "org.freedesktop.appearance" || key != "color-scheme") return QDBusVariant(QVariant());
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
    }
};

struct PortalTest : ::testing::Test {
    FakePortal portal;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal");

    void SetUp() override {
        ASSERT_TRUE(bus.isConnected());
        portal.bus = bus.name();
    }
    void serve() {
        ASSERT_TRUE(
            bus.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService("org.freedesktop.portal.Desktop"));
    }
    void TearDown() override {
        bus.unregisterService("org.freedesktop.portal.Desktop");
        bus.unregisterObject("/org/freedesktop/portal/desktop");
        QDBusConnection::disconnectFromBus("fake-portal");
    }
};

TEST_F(PortalTest, TheThemeFollowsThePortalsPreferenceAndItsChanges) {
    portal.scheme = 1;
    serve();
    Theme theme(std::make_unique<DesktopColorScheme>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.dark(); }, 5000));
    EXPECT_EQ(theme.bgWindow(), QColor("#18181B"));
    EXPECT_EQ(portal.reads, 1);

    QSignalSpy changes(&theme, &Theme::colorsChanged);
    portal.change(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !theme.dark(); }, 5000));
    portal.change(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return theme.dark(); }, 5000));
    portal.change(0); // no preference: the palette (light by default) decides
    EXPECT_TRUE(QTest::qWaitFor([&] { return !theme.dark(); }, 5000));
    EXPECT_EQ(changes.size(), 3);

    theme.setAppearance(Theme::Light);
    portal.change(1);
    QTest::qWait(300);
    EXPECT_FALSE(theme.dark()) << "a forced appearance ignores the desktop";
}

TEST_F(PortalTest, WithoutAPortalThePaletteDecides) {
    DesktopColorScheme scheme;
    QTest::qWait(500); // the unanswered question has come back
    EXPECT_EQ(scheme.portalPreference(), std::nullopt);
    EXPECT_FALSE(scheme.prefersDark());
}

} // namespace

#include "color_scheme_itest.moc"
