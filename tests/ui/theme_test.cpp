// The theme: every named colour's light and dark value, the appearance choice and "system" following
// the desktop, the font styles, the desktop colour scheme's palette fallback, and QML bindings to the
// theme singleton following a change of appearance.
#include "platform/portal/DesktopColorScheme.h"
#include "view_harness.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QSignalSpy>
#include <gtest/gtest.h>

using sorvane::testing::FakeColorScheme;
using sorvane::testing::ViewHarness;
using sorvane::platform::DesktopColorScheme;
using sorvane::ui::Theme;

namespace {

struct Swatch {
    const char* name;
    const char* light;
    const char* dark;
    double lightAlpha = 1;
    double darkAlpha = 1;
};

const Swatch swatches[] = {
    {"textPrimary", "#18181B", "#F7F7F8"},
    {"textSecondary", "#71717A", "#A1A1AA"},
    {"textTertiary", "#A1A1AA", "#71717A"},
    {"textAccent", "#5E5CE6", "#7D7BF0"},
    {"textOnAccent", "#FFFFFF", "#FFFFFF"},
    {"textOnPill", "#FFFFFF", "#FFFFFF"},
    {"bgWindow", "#FFFFFF", "#18181B"},
    {"bgSidebar", "#F7F7F8", "#0E0E10"},
    {"bgSubtle", "#EFEFF1", "#27272A"},
    {"bgSelected", "#EEF0FF", "#25244F"},
    {"bgAccent", "#5E5CE6", "#7D7BF0"},
    {"bgControlOff", "#D1D1D6", "#3F3F46"},
    {"bgKnob", "#FFFFFF", "#FFFFFF"},
    {"bgPill", "#18181B", "#27272A"},
    {"borderDefault", "#E4E4E7", "#27272A"},
    {"borderStrong", "#D1D1D6", "#3F3F46"},
    {"iconDefault", "#71717A", "#A1A1AA"},
    {"iconAccent", "#5E5CE6", "#7D7BF0"},
    {"iconOnPill", "#FFFFFF", "#FFFFFF"},
    {"statusSuccess", "#30A46C", "#30A46C"},
    {"statusDanger", "#E5484D", "#E5484D"},
    {"statusWarning", "#C27803", "#F5B83D"},
    {"shadow", "#000000", "#000000", 0.18, 0.4},
};

QColor expected(const char* hex, double alpha) {
    QColor c(QString::fromLatin1(hex));
    c.setAlphaF(float(alpha));
    return c;
}

QColor colorOf(const Theme& theme, const char* name) {
    return theme.property(name).value<QColor>();
}

struct ThemeTest : ::testing::Test {
    FakeColorScheme* scheme = new FakeColorScheme;
    Theme theme{std::unique_ptr<sorvane::platform::ColorSchemeSource>(scheme)};
};

TEST_F(ThemeTest, EveryColourHasItsLightAndDarkValue) {
    for (const Swatch& s : swatches) {
        theme.setAppearance(Theme::Light);
        EXPECT_EQ(colorOf(theme, s.name), expected(s.light, s.lightAlpha)) << s.name << " light";
        theme.setAppearance(Theme::Dark);
        EXPECT_EQ(colorOf(theme, s.name), expected(s.dark, s.darkAlpha)) << s.name << " dark";
    }
}

TEST_F(ThemeTest, TheGalleryListsExactlyTheNamedColours) {
    QStringList names;
    for (const Swatch& s : swatches)
        names << QString::fromLatin1(s.name);
    EXPECT_EQ(Theme::colorNames(), names);
}

TEST_F(ThemeTest, SystemFollowsTheDesktopAndAForcedAppearanceDoesNot) {
    QSignalSpy changes(&theme, &Theme::colorsChanged);
    ASSERT_EQ(theme.appearance(), Theme::System);
    EXPECT_FALSE(theme.dark());
    scheme->set(true);
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(theme.bgWindow(), QColor("#18181B"));
    EXPECT_EQ(changes.size(), 1);

    theme.setAppearance(Theme::Light);
    EXPECT_FALSE(theme.dark());
    EXPECT_EQ(changes.size(), 2);
    scheme->set(false);
    scheme->set(true);
    EXPECT_EQ(changes.size(), 2) << "a forced appearance ignores the desktop";

    theme.setAppearance(Theme::Dark);
    theme.setAppearance(Theme::System); // still dark: the desktop prefers dark
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(changes.size(), 3);
}

TEST(ThemeAppearance, RawValuesReadBackAndOthersAreUnknown) {
    for (const Theme::Appearance a : {Theme::System, Theme::Light, Theme::Dark})
        EXPECT_EQ(Theme::appearanceNamed(Theme::appearanceName(a)), a);
    EXPECT_EQ(Theme::appearanceName(Theme::Dark), "dark");
    EXPECT_FALSE(Theme::appearanceNamed("Dark"));
    EXPECT_FALSE(Theme::appearanceNamed(""));
}

TEST_F(ThemeTest, FontStylesUseTheSystemFamilyInTheirSizesAndWeights) {
    const struct {
        const char* name;
        int pixelSize;
        QFont::Weight weight;
    } styles[] = {
        {"titleLarge", 26, QFont::Bold},
        {"titleMedium", 22, QFont::Bold},
        {"wordmark", 22, QFont::Medium},
        {"headline", 15, QFont::DemiBold},
        {"body", 13, QFont::Normal},
        {"bodyEmphasized", 13, QFont::Medium},
        {"subheadline", 12, QFont::Normal},
        {"caption", 11, QFont::Normal},
        {"captionEmphasized", 11, QFont::DemiBold},
    };
    QStringList names;
    for (const auto& style : styles) {
        const QFont font = theme.property(style.name).value<QFont>();
        EXPECT_EQ(font.pixelSize(), style.pixelSize) << style.name;
        EXPECT_EQ(font.weight(), style.weight) << style.name;
        EXPECT_EQ(font.family(), QGuiApplication::font().family()) << style.name;
        names << QString::fromLatin1(style.name);
    }
    EXPECT_EQ(Theme::fontNames(), names);
}

TEST(DesktopColorScheme, PortalValuesReadAsDarkLightOrNoPreference) {
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(0), std::nullopt);
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(1), true);
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(2), false);
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(7), std::nullopt);
}

TEST(DesktopColorScheme, WithoutAPortalThePaletteDecidesAndItsChangesAreReported) {
    const QPalette original = QGuiApplication::palette();
    DesktopColorScheme scheme(QDBusConnection(QStringLiteral("no bus")));
    QSignalSpy changes(&scheme, &DesktopColorScheme::changed);
    EXPECT_FALSE(scheme.prefersDark());

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor("#202024"));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(scheme.prefersDark());
    EXPECT_EQ(changes.size(), 1);

    QGuiApplication::setPalette(original);
    EXPECT_FALSE(scheme.prefersDark());
    EXPECT_EQ(changes.size(), 2);
}

TEST(ThemeInQml, BindingsFollowAChangeOfAppearance) {
    ViewHarness harness;
    harness.theme.setAppearance(Theme::Light);
    QQmlComponent component(&harness.engine);
    component.setData("import QtQuick\nimport Sorvane.Ui\nQtObject { property color pill: Theme.bgPill }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("pill").value<QColor>(), QColor("#18181B"));
    harness.theme.setAppearance(Theme::Dark);
    EXPECT_EQ(object->property("pill").value<QColor>(), QColor("#27272A"));
}

} // namespace
