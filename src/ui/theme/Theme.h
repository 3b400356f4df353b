#pragma once
// The design system's values: every named colour with its light and dark value, following the chosen
// appearance (the desktop's preference for "system"), and the font styles. One object per application,
// handed to each QML engine as the singleton `Theme`.

#include "platform/ColorScheme.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <memory>
#include <optional>

// Only pointers and references to the engines appear here, so declarations are enough.
class QQmlEngine;
class QJSEngine;

namespace sorvane::ui {

// A colour with a value for each appearance; opacities 0 to 1.
struct DynamicColor {
    // Written as 0xRRGGBB; resolve ignores the alpha byte and takes the opacity from the fields
    // below.
    QRgb light;
    QRgb dark;
    // The defaults let an opaque colour list just its two RGB values. The shadow sets both: black
    // at 0.18 in light and 0.4 in dark.
    double lightAlpha = 1.0;
    double darkAlpha = 1.0;
    QColor resolve(bool dark) const;
};

class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Appearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY colorsChanged)

    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor textAccent READ textAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor textOnAccent READ textOnAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor textOnPill READ textOnPill NOTIFY colorsChanged)
    Q_PROPERTY(QColor bgWindow READ bgWindow NOTIFY colorsChanged)
    Q_PROPERTY(QColor bgSidebar READ bgSidebar NOTIFY colorsChanged)
    Q_PROPERTY(QColor bgSubtle READ bgSubtle NOTIFY colorsChanged)
    Q_PROPERTY(QColor bgSelected READ bgSelected NOTIFY colorsChanged)
    Q_PROPERTY(QColor bgAccent READ bgAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor bgControlOff READ bgControlOff NOTIFY colorsChanged)
    Q_PROPERTY(QColor bgKnob READ bgKnob NOTIFY colorsChanged)
    Q_PROPERTY(QColor bgPill READ bgPill NOTIFY colorsChanged)
    Q_PROPERTY(QColor borderDefault READ borderDefault NOTIFY colorsChanged)
    Q_PROPERTY(QColor borderStrong READ borderStrong NOTIFY colorsChanged)
    Q_PROPERTY(QColor iconDefault READ iconDefault NOTIFY colorsChanged)
    Q_PROPERTY(QColor iconAccent READ iconAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor iconOnPill READ iconOnPill NOTIFY colorsChanged)
    Q_PROPERTY(QColor statusSuccess READ statusSuccess NOTIFY colorsChanged)
    Q_PROPERTY(QColor statusDanger READ statusDanger NOTIFY colorsChanged)
    Q_PROPERTY(QColor statusWarning READ statusWarning NOTIFY colorsChanged)
    Q_PROPERTY(QColor bgDanger READ bgDanger NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)

    Q_PROPERTY(QFont titleLarge READ titleLarge NOTIFY fontsChanged)
    Q_PROPERTY(QFont titleMedium READ titleMedium NOTIFY fontsChanged)
    Q_PROPERTY(QFont wordmark READ wordmark NOTIFY fontsChanged)
    Q_PROPERTY(QFont headline READ headline NOTIFY fontsChanged)
    Q_PROPERTY(QFont body READ body NOTIFY fontsChanged)
    Q_PROPERTY(QFont bodyEmphasized READ bodyEmphasized NOTIFY fontsChanged)
    Q_PROPERTY(QFont subheadline READ subheadline NOTIFY fontsChanged)
    Q_PROPERTY(QFont caption READ caption NOTIFY fontsChanged)
    Q_PROPERTY(QFont captionEmphasized READ captionEmphasized NOTIFY fontsChanged)

    // The names of every colour, font style and icon, for the component gallery.
    Q_PROPERTY(QStringList colorNames READ colorNames CONSTANT)
    Q_PROPERTY(QStringList fontNames READ fontNames CONSTANT)
    Q_PROPERTY(QStringList iconNames READ iconNames CONSTANT)

public:
    // Q_ENUM makes these usable from QML by name, for example Theme.Dark. The stored text form
    // comes from appearanceName, not from these identifiers.
    enum Appearance { System, Light, Dark };
    Q_ENUM(Appearance)

    enum class Color {
        textPrimary,
        textSecondary,
        textTertiary,
        textAccent,
        textOnAccent,
        textOnPill,
        bgWindow,
        bgSidebar,
        bgSubtle,
        bgSelected,
        bgAccent,
        bgControlOff,
        bgKnob,
        bgPill,
        borderDefault,
        borderStrong,
        iconDefault,
        iconAccent,
        iconOnPill,
        statusSuccess,
        statusDanger,
        statusWarning,
        bgDanger, // a destructive button's fill, under textOnAccent
        // Being the last, this has the value 22 and reads the 23rd and final row; an enumerator
        // added after it needs a longer table.
        shadow
    };
    enum class Font {
        // Same rule as for the colours, with the fontStyles table: bodyEmphasized has the value 5
        // and so reads the sixth row, 13 pixels at medium weight.
        titleLarge,
        titleMedium,
        wordmark,
        headline,
        body,
        bodyEmphasized,
        subheadline,
        caption,
        captionEmphasized
    };

    // "system" follows the source (the desktop's in the application); without one it is light.
    // (Deliberately no default constructor: QML then makes the singleton through create().)
    explicit Theme(std::unique_ptr<platform::ColorSchemeSource> source, QObject* parent = nullptr);
    ~Theme() override;

    // The appearance's raw value ("system", "light", "dark") and back; unknown names give nothing.
    static QString appearanceName(Appearance appearance);
    // Lets a caller tell an unknown name from a valid "system", which appearanceName alone could
    // not express.
    static std::optional<Appearance> appearanceNamed(const QString& name);

    // The choice as it was set: it stays System whichever way the desktop leans, while dark()
    // gives the outcome.
    Appearance appearance() const { return appearance_; }
    void setAppearance(Appearance appearance);
    // Worked out afresh on each call rather than read from dark_, so it is already right inside a
    // handler of appearanceChanged, before refresh has run.
    bool dark() const;

    static DynamicColor dynamic(Color color);
    QColor color(Color color) const { return dynamic(color).resolve(dark()); }
    QFont font(Font font) const;
    // The lightest of a family's weights that is at least `wanted`, else its heaviest (`wanted` when
    // the family lists none): an emphasised style stays heavier than body text in every family.
    static QFont::Weight nearestHeavierWeight(const QList<int>& available, QFont::Weight wanted);
    // The family the interface is drawn in: the desktop's interface font when it names one; where it
    // names only a generic family ("Sans Serif", as Qt does without a desktop's settings), Inter when
    // installed, a family with every weight the styles ask for; else the generic family.
    static QString interfaceFamily(const QString& desktopFamily, const QStringList& installed);
    static constexpr const char* fallbackFamily = "Inter";

    QColor textPrimary() const { return color(Color::textPrimary); }
    QColor textSecondary() const { return color(Color::textSecondary); }
    QColor textTertiary() const { return color(Color::textTertiary); }
    QColor textAccent() const { return color(Color::textAccent); }
    QColor textOnAccent() const { return color(Color::textOnAccent); }
    QColor textOnPill() const { return color(Color::textOnPill); }
    QColor bgWindow() const { return color(Color::bgWindow); }
    QColor bgSidebar() const { return color(Color::bgSidebar); }
    QColor bgSubtle() const { return color(Color::bgSubtle); }
    QColor bgSelected() const { return color(Color::bgSelected); }
    QColor bgAccent() const { return color(Color::bgAccent); }
    QColor bgControlOff() const { return color(Color::bgControlOff); }
    QColor bgKnob() const { return color(Color::bgKnob); }
    QColor bgPill() const { return color(Color::bgPill); }
    QColor borderDefault() const { return color(Color::borderDefault); }
    QColor borderStrong() const { return color(Color::borderStrong); }
    QColor iconDefault() const { return color(Color::iconDefault); }
    QColor iconAccent() const { return color(Color::iconAccent); }
    QColor iconOnPill() const { return color(Color::iconOnPill); }
    QColor statusSuccess() const { return color(Color::statusSuccess); }
    QColor statusDanger() const { return color(Color::statusDanger); }
    QColor statusWarning() const { return color(Color::statusWarning); }
    QColor bgDanger() const { return color(Color::bgDanger); }
    QColor shadow() const { return color(Color::shadow); }

    // The font getters do the same for the styles and do not depend on the appearance.
    QFont titleLarge() const { return font(Font::titleLarge); }
    QFont titleMedium() const { return font(Font::titleMedium); }
    QFont wordmark() const { return font(Font::wordmark); }
    QFont headline() const { return font(Font::headline); }
    QFont body() const { return font(Font::body); }
    QFont bodyEmphasized() const { return font(Font::bodyEmphasized); }
    QFont subheadline() const { return font(Font::subheadline); }
    QFont caption() const { return font(Font::caption); }
    QFont captionEmphasized() const { return font(Font::captionEmphasized); }

    // These lists depend only on declarations and constant tables, which is why their properties
    // can be CONSTANT and have no change signal.
    static QStringList colorNames();
    static QStringList fontNames();
    static QStringList iconNames();

    // The theme an engine's `Theme` singleton answers with; set before the engine first needs it
    // (installUi does). An engine without one makes its own.
    static void provide(QQmlEngine& engine, Theme& theme);
    // QML calls this to obtain the singleton for an engine. A theme set through provide stays
    // owned by C++, while one made here as a fallback belongs to the engine. The second argument
    // is not used.
    static Theme* create(QQmlEngine* engine, QJSEngine*);

signals:
    // Emitted before any colorsChanged that the same call to setAppearance causes.
    void appearanceChanged();
    // Also the change signal of the dark property, so it fires only when light and dark swap.
    void colorsChanged();
    // Follows a change of the application font; the sizes and weights of the styles are fixed.
    void fontsChanged();

protected:
    // Installed on the application object. It returns false so that the events it sees still reach
    // their target.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Safe to call when nothing has changed: switching from System to Light on a light desktop
    // ends here without a signal.
    void refresh();

    std::unique_ptr<platform::ColorSchemeSource> source_;
    Appearance appearance_ = System;
    bool dark_ = false;
    // The interface family chosen for the desktop's font family last asked about.
    mutable QString familyFor_;
    mutable QString family_;
};

} // namespace sorvane::ui
