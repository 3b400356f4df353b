// The theme: every named colour's light and dark value, the appearance choice and "system" following
// the desktop, the font styles, the desktop colour scheme's palette fallback, and QML bindings to the
// theme singleton following a change of appearance.
#include "contrast.h"
#include "platform/portal/DesktopColorScheme.h"
#include "view_harness.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using sorvane::platform::DesktopColorScheme;
using sorvane::testing::contrast;
using sorvane::testing::FakeColorScheme;
using sorvane::testing::ViewHarness;
using sorvane::ui::Theme;

namespace {

// A row drives both the value test and the gallery test, so its position matters as well as its
// values. The alphas default to opaque; a translucent colour such as the shadow gives its own for
// each appearance.
struct Swatch {
    const char* name;
    const char* light;
    const char* dark;
    double lightAlpha = 1;
    double darkAlpha = 1;
};

// One colour a line.
// clang-format off
const Swatch swatches[] = {
    {"textPrimary", "#18181B", "#F7F7F8"},
    {"textSecondary", "#63636C", "#A1A1AA"},
    {"textTertiary", "#6A6A73", "#909099"},
    {"textAccent", "#5856E0", "#8D8BF3"},
    {"textOnAccent", "#FFFFFF", "#FFFFFF"},
    {"textOnPill", "#FFFFFF", "#FFFFFF"},
    {"bgWindow", "#FFFFFF", "#18181B"},
    {"bgSidebar", "#F7F7F8", "#0E0E10"},
    {"bgSubtle", "#EFEFF1", "#27272A"},
    {"bgSelected", "#EEF0FF", "#25244F"},
    {"bgAccent", "#5856E0", "#5E5CE6"},
    {"bgControlOff", "#8A8A92", "#73737C"},
    {"bgKnob", "#FFFFFF", "#FFFFFF"},
    {"bgPill", "#18181B", "#27272A"},
    {"borderDefault", "#E4E4E7", "#27272A"},
    {"borderStrong", "#D1D1D6", "#3F3F46"},
    {"iconDefault", "#71717A", "#A1A1AA"},
    {"iconAccent", "#5856E0", "#8D8BF3"},
    {"iconOnPill", "#FFFFFF", "#FFFFFF"},
    {"statusSuccess", "#1E7F52", "#30A46C"},
    {"statusDanger", "#CE2C31", "#E5484D"},
    {"statusWarning", "#9A5B00", "#F5B83D"},
    {"bgDanger", "#CE2C31", "#CE2C31"},
    {"shadow", "#000000", "#000000", 0.18, 0.4},
};
// clang-format on

QColor expected(const char* hex, double alpha) {
    // The hex text has no alpha part, so alpha is set separately. Comparing two QColor values
    // includes it, which is how the shadow's 0.18 and 0.4 are checked.
    QColor c(QString::fromLatin1(hex));
    c.setAlphaF(float(alpha));
    return c;
}

// Reads the colour by its property name, as QML does. A name that the theme does not declare gives
// an invalid colour, which equals none of the expected ones.
QColor colorOf(const Theme& theme, const char* name) {
    return theme.property(name).value<QColor>();
}

struct ThemeTest : ::testing::Test {
    // The theme takes ownership of this object and deletes it; the plain pointer is kept so that a
    // test can switch the desktop's preference. It must be declared before the theme, whose
    // initialiser uses it.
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

TEST(ContrastRatio, MatchesKnownValues) {
    // Black on white is (1 + 0.05) / (0 + 0.05) = 21, the highest ratio there is, and a colour on
    // itself gives 1. The grey lies just under the 4.5 that text needs, so an error in the formula
    // near that limit would show.
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrast(QColor("#777777"), Qt::white), 4.48, 0.01);
    EXPECT_DOUBLE_EQ(contrast(QColor("#5856E0"), QColor("#5856E0")), 1.0);
}

// Every foreground the interface draws on a surface: text keeps 4.5:1, a control or its state 3:1,
// in both appearances.
TEST_F(ThemeTest, EveryTextAndControlIsReadableOnItsSurface) {
    constexpr double text = 4.5, control = 3.0;
    const struct {
        const char* foreground;
        const char* background;
        double minimum;
    } pairs[] = {
        {"textPrimary", "bgWindow", text},
        {"textPrimary", "bgSidebar", text},
        {"textPrimary", "bgSubtle", text},
        {"textPrimary", "bgSelected", text},
        {"textSecondary", "bgWindow", text},
        {"textSecondary", "bgSidebar", text},
        {"textSecondary", "bgSubtle", text}, // tags, segmented controls
        {"textSecondary", "bgSelected", text},
        {"textTertiary", "bgWindow", text},  // row times, notes, placeholders
        {"textTertiary", "bgSidebar", text}, // group labels
        {"textTertiary", "bgSubtle", text},  // the search field's placeholder
        {"textAccent", "bgWindow", text},
        {"textAccent", "bgSidebar", text},
        {"textAccent", "bgSelected", text}, // the selected sidebar item
        {"textOnAccent", "bgAccent", text}, // primary buttons
        {"textOnAccent", "bgDanger", text}, // destructive buttons
        {"textOnPill", "bgPill", text},
        {"statusSuccess", "bgWindow", text}, // "Ready", "Granted"
        {"statusDanger", "bgWindow", text},  // a rule's blocking problem
        {"statusWarning", "bgWindow", text},
        {"bgAccent", "bgWindow", control},     // toggles on, selected radios, progress
        {"bgControlOff", "bgWindow", control}, // toggles off, radios, progress tracks
        {"bgControlOff", "bgSidebar", control},
        {"bgKnob", "bgAccent", control}, // a toggle's knob on either track
        {"bgKnob", "bgControlOff", control},
        {"bgControlOff", "bgPill", control}, // the idle pill's bar
        {"iconOnPill", "bgPill", control},
        {"statusDanger", "bgPill", control},  // the pill's stop button and error dot
        {"statusSuccess", "bgPill", control}, // the pill's check mark
        {"statusWarning", "bgPill", control}, // the pill's not-ready dot
        {"bgDanger", "bgWindow", control},
        {"iconDefault", "bgWindow", control},
        {"iconDefault", "bgSidebar", control},
        {"iconDefault", "bgSubtle", control},
        {"iconAccent", "bgWindow", control},
        {"iconAccent", "bgSelected", control},
    };
    // colorOf returns the colours of the appearance in force, so it has to be set before the pairs
    // are read. A failing pair does not stop the loop, and one run lists all the pairs that fall
    // short.
    for (const Theme::Appearance appearance : {Theme::Light, Theme::Dark}) {
        theme.setAppearance(appearance);
        for (const auto& pair : pairs) {
            const double ratio = contrast(colorOf(theme, pair.foreground), colorOf(theme, pair.background));
            EXPECT_GE(ratio, pair.minimum) << pair.foreground << " on " << pair.background << " in "
                                           << qPrintable(Theme::appearanceName(appearance));
        }
    }
}

TEST_F(ThemeTest, TheGalleryListsExactlyTheNamedColours) {
    QStringList names;
    for (const Swatch& s : swatches)
        names << QString::fromLatin1(s.name);
    // List equality includes the order, so a new colour must be added at the same place in the
    // table and in colorNames().
    EXPECT_EQ(Theme::colorNames(), names);
}

TEST_F(ThemeTest, SystemFollowsTheDesktopAndAForcedAppearanceDoesNot) {
    QSignalSpy changes(&theme, &Theme::colorsChanged);
    ASSERT_EQ(theme.appearance(), Theme::System);
    // The fake desktop starts without a preference for dark, so the switch that follows is a real
    // change.
    EXPECT_FALSE(theme.dark());
    scheme->set(true);
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(theme.bgWindow(), QColor("#18181B"));
    // The signal count is tracked through the whole test: it should rise when the colours in use
    // change, not whenever a setting is touched.
    EXPECT_EQ(changes.size(), 1);

    theme.setAppearance(Theme::Light);
    EXPECT_FALSE(theme.dark());
    EXPECT_EQ(changes.size(), 2);
    // Ends with the desktop preferring dark again, which the last step relies on.
    scheme->set(false);
    scheme->set(true);
    EXPECT_EQ(changes.size(), 2) << "a forced appearance ignores the desktop";

    theme.setAppearance(Theme::Dark);
    // Going from Light to Dark was the third change. Going from Dark to System keeps the same
    // colours because the desktop is dark, so the count stays at 3.
    theme.setAppearance(Theme::System); // still dark: the desktop prefers dark
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(changes.size(), 3);
}

TEST(ThemeAppearance, RawValuesReadBackAndOthersAreUnknown) {
    // A name must lead back to the value it came from. Matching is case-sensitive: "dark" is
    // known, "Dark" is not, and an unknown name gives an empty result instead of a default.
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
    // Where the desktop names no font, the interface's own family with its weights.
    const QFont desktop = QGuiApplication::font();
    // A generic family name stands for a desktop that chose no font, which makes the theme use its
    // own family.
    QGuiApplication::setFont(QFont(QStringLiteral("Sans Serif")));
    // QFontInfo reports the font really matched, not the one requested, so a missing Inter is
    // noticed here and not in the style checks below.
    const QString family = QFontInfo(theme.body()).family();
    ASSERT_EQ(family, "Inter") << "fonts-inter is installed";
    QList<int> familyWeights;
    for (const QString& name : QFontDatabase::styles(family))
        familyWeights << QFontDatabase::weight(family, name);
    QStringList names;
    for (const auto& style : styles) {
        const QFont font = theme.property(style.name).value<QFont>();
        EXPECT_EQ(font.pixelSize(), style.pixelSize) << style.name;
        // At least, not exactly: where the family lacks a weight, the next heavier one is used.
        EXPECT_GE(font.weight(), style.weight) << style.name;
        // An emphasised style asks for a weight the installed family really has, so it is drawn
        // heavier than body text rather than matched down to it.
        if (style.weight > QFont::Normal) {
            EXPECT_TRUE(familyWeights.contains(font.weight())) << style.name << " " << font.weight();
        }
        EXPECT_EQ(font.family(), family) << style.name;
        names << QString::fromLatin1(style.name);
    }
    // The order counts here too, so the table follows the order of fontNames().
    EXPECT_EQ(Theme::fontNames(), names);
    // The desktop's own font wins when it names one.
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    // The same theme object returns the new family, so the application's font is looked up again
    // after it changes.
    EXPECT_EQ(theme.headline().family(), "DejaVu Sans");
    // The font belongs to the whole application, so it is put back for the tests that run later in
    // this process.
    QGuiApplication::setFont(desktop);
}

TEST(ThemeFontFamily, TheDesktopsFontUnlessItNamesOnlyAGenericOne) {
    const QStringList withInter{"DejaVu Sans", "Inter", "Noto Sans"};
    const QStringList withoutInter{"DejaVu Sans", "Noto Sans"};
    // The installed families are passed in, so the choice is tested without depending on the
    // machine's fonts. Both spellings of the generic name give way to Inter, provided it is in the
    // list. A family the desktop names is kept even if the list lacks it, as with Cantarell.
    const struct {
        const char* desktop;
        const QStringList& installed;
        const char* chosen;
    } cases[] = {
        {"Sans Serif", withInter, "Inter"}, // Qt without a desktop's settings
        {"sans-serif", withInter, "Inter"},
        {"", withInter, "Inter"},
        {"Cantarell", withInter, "Cantarell"}, // a desktop that names its font
        {"Noto Sans", withInter, "Noto Sans"},
        {"Sans Serif", withoutInter, "Sans Serif"}, // left to fontconfig
    };
    for (const auto& c : cases)
        EXPECT_EQ(Theme::interfaceFamily(c.desktop, c.installed), c.chosen) << c.desktop;
}

TEST(ThemeFontWeight, AMissingWeightFallsToTheNextHeavierOne) {
    // Medium is 500, DemiBold 600 and Bold 700. Wanting 500 from {400, 700} gives 700, as 400
    // would look like body text, while {400, 600, 700} gives 600, the nearest above. Wanting 600
    // from {300, 400} falls back to 400, and an empty list returns the wanted weight unchanged.
    const struct {
        QList<int> available;
        QFont::Weight wanted;
        QFont::Weight chosen;
    } cases[] = {
        {{400, 700}, QFont::Medium, QFont::Bold}, // DejaVu Sans
        {{100, 400, 500, 600, 700, 900}, QFont::Medium, QFont::Medium},
        {{400, 600, 700}, QFont::Medium, QFont::DemiBold},
        {{300, 400}, QFont::DemiBold, QFont::Normal}, // nothing heavier: its heaviest
        {{}, QFont::DemiBold, QFont::DemiBold},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Theme::nearestHeavierWeight(c.available, c.wanted), c.chosen) << c.available.size();
}

TEST(DesktopColorScheme, PortalValuesReadAsDarkLightOrNoPreference) {
    // 1 means dark and 2 light. Both 0 and a number outside the known set give no preference,
    // which leaves the decision to a fallback.
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(0), std::nullopt);
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(1), true);
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(2), false);
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(7), std::nullopt);
}

TEST(DesktopColorScheme, WithoutAPortalThePaletteDecidesAndItsChangesAreReported) {
    const QPalette original = QGuiApplication::palette();
    // No connection was opened under this name, so it is a disconnected one and no portal can
    // answer, whatever the session offers.
    DesktopColorScheme scheme(QDBusConnection(QStringLiteral("no bus")));
    QSignalSpy changes(&scheme, &DesktopColorScheme::changed);
    // Assumes that the session's own palette is light; the dark one below has to differ from it to
    // count as a change.
    EXPECT_FALSE(scheme.prefersDark());

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor("#202024"));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(scheme.prefersDark());
    // Checked directly after setPalette, with no event loop run in between, so the change has to
    // be reported during that call.
    EXPECT_EQ(changes.size(), 1);

    // Both the second change under test and the clean-up: the palette is shared by the whole
    // application.
    QGuiApplication::setPalette(original);
    EXPECT_FALSE(scheme.prefersDark());
    EXPECT_EQ(changes.size(), 2);
}

TEST(ThemeInQml, BindingsFollowAChangeOfAppearance) {
    ViewHarness harness;
    harness.theme.setAppearance(Theme::Light);
    QQmlComponent component(&harness.engine);
    // The source is given inline, hence the empty URL. Its property is bound to the theme
    // singleton, so it shows what a view would see.
    component.setData("import QtQuick\nimport Sorvane.Ui\nQtObject { property color pill: Theme.bgPill }",
                      QUrl());
    // An object created without a parent belongs to the caller. Declared last, it is destroyed
    // before the component and the engine it came from.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("pill").value<QColor>(), QColor("#18181B"));
    harness.theme.setAppearance(Theme::Dark);
    // The object is not created anew: the value can differ only because the binding was evaluated
    // again when the theme announced its change.
    EXPECT_EQ(object->property("pill").value<QColor>(), QColor("#27272A"));
}

} // namespace
