#include "ui/theme/Theme.h"

#include "ui/theme/Icons.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QQmlEngine>
#include <algorithm>

namespace sorvane::ui {

namespace {

// In the order of Theme::Color. Text keeps 4.5:1 against the surfaces it is drawn on and controls
// 3:1 against theirs, in both appearances (the contrast test holds the pairs).
constexpr std::array<DynamicColor, 24> palette{{
    {0x18181B, 0xF7F7F8},            // textPrimary
    {0x63636C, 0xA1A1AA},            // textSecondary
    {0x6A6A73, 0x909099},            // textTertiary
    {0x5856E0, 0x8D8BF3},            // textAccent
    {0xFFFFFF, 0xFFFFFF},            // textOnAccent
    {0xFFFFFF, 0xFFFFFF},            // textOnPill
    {0xFFFFFF, 0x18181B},            // bgWindow
    {0xF7F7F8, 0x0E0E10},            // bgSidebar
    {0xEFEFF1, 0x27272A},            // bgSubtle
    {0xEEF0FF, 0x25244F},            // bgSelected
    {0x5856E0, 0x5E5CE6},            // bgAccent
    {0x8A8A92, 0x73737C},            // bgControlOff
    {0xFFFFFF, 0xFFFFFF},            // bgKnob
    {0x18181B, 0x27272A},            // bgPill
    {0xE4E4E7, 0x27272A},            // borderDefault
    {0xD1D1D6, 0x3F3F46},            // borderStrong
    {0x71717A, 0xA1A1AA},            // iconDefault
    {0x5856E0, 0x8D8BF3},            // iconAccent
    {0xFFFFFF, 0xFFFFFF},            // iconOnPill
    {0x1E7F52, 0x30A46C},            // statusSuccess
    {0xCE2C31, 0xE5484D},            // statusDanger
    {0x9A5B00, 0xF5B83D},            // statusWarning
    {0xCE2C31, 0xCE2C31},            // bgDanger
    {0x000000, 0x000000, 0.18, 0.4}, // shadow
}};

// Holds only what a style overrides; the family and other attributes come from the application
// font.
struct FontStyle {
    int pixelSize;
    QFont::Weight weight;
};

// In the order of Theme::Font. Sizes are logical pixels, the desktop's equivalent of points.
constexpr std::array<FontStyle, 9> fontStyles{{
    {26, QFont::Bold},     // titleLarge
    {22, QFont::Bold},     // titleMedium
    {22, QFont::Medium},   // wordmark
    {15, QFont::DemiBold}, // headline
    {13, QFont::Normal},   // body
    {13, QFont::Medium},   // bodyEmphasized
    {12, QFont::Normal},   // subheadline
    {11, QFont::Normal},   // caption
    {11, QFont::DemiBold}, // captionEmphasized
}};

// provide writes and create reads the engine property under this key.
const char* const themeProperty = "sorvaneTheme";

// The names of the theme's properties of one type, in the order they are declared.
QStringList propertiesOfType(QMetaType type) {
    QStringList names;
    const QMetaObject& meta = Theme::staticMetaObject;
    // Starting at propertyOffset leaves out what QObject declares, such as objectName.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        if (meta.property(i).metaType() == type) names << QString::fromLatin1(meta.property(i).name());
    return names;
}

} // namespace

QColor DynamicColor::resolve(bool darkAppearance) const {
    // fromRgb ignores the alpha byte and gives an opaque colour, so the opacity has to be set
    // separately.
    QColor c = QColor::fromRgb(darkAppearance ? dark : light);
    c.setAlphaF(float(darkAppearance ? darkAlpha : lightAlpha));
    return c;
}

Theme::Theme(std::unique_ptr<platform::ColorSchemeSource> source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {
    if (source_) connect(source_.get(), &platform::ColorSchemeSource::changed, this, &Theme::refresh);
    if (qApp) qApp->installEventFilter(this);
    dark_ = dark();
}

Theme::~Theme() = default;

QString Theme::appearanceName(Appearance appearance) {
    switch (appearance) {
    case Light:
        return QStringLiteral("light");
    case Dark:
        return QStringLiteral("dark");
    case System:
        break;
    }
    return QStringLiteral("system");
}

std::optional<Theme::Appearance> Theme::appearanceNamed(const QString& name) {
    // Looking names up through appearanceName keeps the strings in one place. The match is exact,
    // so "Dark" gives nothing.
    for (const Appearance a : {System, Light, Dark})
        if (name == appearanceName(a)) return a;
    return std::nullopt;
}

void Theme::setAppearance(Appearance appearance) {
    if (appearance == appearance_) return;
    appearance_ = appearance;
    emit appearanceChanged();
    // Going from System to Dark on a dark desktop emits appearanceChanged but no colorsChanged,
    // since the colours stay the same.
    refresh();
}

bool Theme::dark() const {
    switch (appearance_) {
    case Light:
        return false;
    case Dark:
        return true;
    case System:
        break;
    }
    return source_ && source_->prefersDark();
}

void Theme::refresh() {
    if (dark() == dark_) return;
    dark_ = dark();
    emit colorsChanged();
}

DynamicColor Theme::dynamic(Color color) {
    // The enumerator is the row number and is not range-checked.
    return palette[std::size_t(color)];
}

QFont::Weight Theme::nearestHeavierWeight(const QList<int>& available, QFont::Weight wanted) {
    std::optional<int> heavier;
    int heaviest = 0;
    for (const int w : available) {
        if (w >= wanted && (!heavier || w < *heavier)) heavier = w;
        heaviest = std::max(heaviest, w);
    }
    if (heavier) return QFont::Weight(*heavier);
    return available.isEmpty() ? wanted : QFont::Weight(heaviest);
}

QString Theme::interfaceFamily(const QString& desktopFamily, const QStringList& installed) {
    // fontconfig's generic names: what a desktop that names no font leaves the application with.
    static const QStringList generic{QStringLiteral("sans serif"), QStringLiteral("sans-serif"),
                                     QStringLiteral("sans"), QStringLiteral("system-ui")};
    const bool named =
        !desktopFamily.trimmed().isEmpty() && !generic.contains(desktopFamily.trimmed().toLower());
    const QString fallback = QString::fromLatin1(fallbackFamily);
    if (!named && installed.contains(fallback, Qt::CaseInsensitive)) return fallback;
    return desktopFamily;
}

QFont Theme::font(Font font) const {
    const FontStyle& style = fontStyles[std::size_t(font)];
    QFont f = QGuiApplication::font();
    // The font database is asked once per desktop font, not for every style a view reads.
    if (familyFor_ != f.family() || family_.isEmpty()) {
        familyFor_ = f.family();
        family_ = interfaceFamily(familyFor_, QFontDatabase::families());
    }
    f.setFamily(family_);
    f.setPixelSize(style.pixelSize);
    // A family without the asked weight (DejaVu Sans has no Medium) would be drawn a step lighter,
    // so emphasis would vanish; take the next weight the family really has instead.
    QList<int> weights;
    const QString family = QFontInfo(f).family();
    for (const QString& name : QFontDatabase::styles(family))
        if (!QFontDatabase::italic(family, name)) weights << QFontDatabase::weight(family, name);
    f.setWeight(style.weight == QFont::Normal ? style.weight : nearestHeavierWeight(weights, style.weight));
    return f;
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
    // font() starts from the application font, so bindings to the font properties must be read
    // again when it changes.
    if (watched == qApp && event->type() == QEvent::ApplicationFontChange) emit fontsChanged();
    return false;
}

QStringList Theme::colorNames() {
    // The list comes from the property declarations, so a new QColor property appears in it
    // without a change here.
    return propertiesOfType(QMetaType::fromType<QColor>());
}
QStringList Theme::fontNames() {
    return propertiesOfType(QMetaType::fromType<QFont>());
}

QStringList Theme::iconNames() {
    QStringList names;
    for (const IconName name : allIconNames)
        names << rawValue(name);
    return names;
}

void Theme::provide(QQmlEngine& engine, Theme& theme) {
    // Only the pointer is stored, so the theme must outlive the engine's use of it.
    engine.setProperty(themeProperty, QVariant::fromValue(&theme));
}

Theme* Theme::create(QQmlEngine* engine, QJSEngine*) {
    if (auto* theme = engine->property(themeProperty).value<Theme*>()) {
        QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
        return theme;
    }
    return new Theme(nullptr); // light unless set otherwise; the engine owns it
}

} // namespace sorvane::ui
