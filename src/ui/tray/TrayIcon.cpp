/*
 * Chooses the tray glyph from the dictation's state and two marks, and paints it as an icon in the
 * theme's text colour. The functions in `tray` keep no state; TrayIconLook holds the three inputs
 * and passes them on. Its setters emit `changed` only when the glyph itself differs, while a
 * change of the theme's colours emits it regardless.
 */
#include "ui/tray/TrayIcon.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QPixmap>

namespace sorvane::ui {

namespace tray {

TrayGlyph glyph(core::DictationState::Case state, bool needsAttention, bool updateDot) {
    using Case = core::DictationState::Case;
    // The order of the tests is the priority: listening with both marks set gives the waveform,
    // and idle with both set gives attention, which hides the update dot.
    if (state == Case::transcribing) return TrayGlyph::ellipsis;
    if (state == Case::starting || state == Case::listening) return TrayGlyph::waveform;
    if (needsAttention) return TrayGlyph::attention;
    if (updateDot) return TrayGlyph::micWithDot;
    return TrayGlyph::mic;
}

QString accessibleLabel(TrayGlyph glyph) {
    return glyph == TrayGlyph::micWithDot ? QStringLiteral("Sorvane, update ready")
                                          : QStringLiteral("Sorvane");
}

QImage render(TrayGlyph glyph, int pixels, const QColor& color) {
    switch (glyph) {
    case TrayGlyph::waveform:
        return Icons::render(QStringLiteral("tray/waveform"), pixels, color);
    case TrayGlyph::ellipsis:
        return Icons::render(QStringLiteral("tray/ellipsis"), pixels, color);
    case TrayGlyph::attention:
        return Icons::render(QStringLiteral("tray/attention"), pixels, color);
    case TrayGlyph::mic:
        break;
    case TrayGlyph::micWithDot: {
        QImage image = Icons::render(rawValue(IconName::mic), pixels, color);
        // At 16 pixels the dot is 6.08 across and the gap 1.28, so the cleared circle is 8.64
        // across. The floor of 1 takes effect below 12.5 pixels.
        const qreal diameter = 0.38 * pixels, gap = std::max(1.0, 0.08 * pixels);
        const QRectF dot(pixels - diameter, 0, diameter, diameter);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Clear erases the microphone under the larger circle whatever the brush's colour, so it
        // must come before the dot is painted.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setBrush(Qt::black);
        painter.drawEllipse(dot.adjusted(-gap, -gap, gap, gap));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBrush(color);
        painter.drawEllipse(dot);
        return image;
    }
    }
    return Icons::render(rawValue(IconName::mic), pixels, color);
}

QColor color(bool dark) {
    return Theme::dynamic(Theme::Color::textPrimary).resolve(dark);
}

QIcon icon(TrayGlyph glyph, bool dark) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(render(glyph, size, color(dark))));
    return icon;
}

} // namespace tray

TrayIconLook::TrayIconLook(Theme& theme, QObject* parent) : QObject(parent), theme_(theme) {
    connect(&theme_, &Theme::colorsChanged, this, &TrayIconLook::changed);
}

template <typename T>
void TrayIconLook::set(T& field, T value) {
    if (field == value) return;
    // An update dot set while listening is stored without a signal, the glyph being the waveform
    // before and after; going idle later turns it into micWithDot and emits.
    const TrayGlyph before = glyph();
    field = value;
    if (glyph() != before) emit changed();
}

void TrayIconLook::setDictation(core::DictationState::Case state) {
    set(dictation_, state);
}
void TrayIconLook::setNeedsAttention(bool needsAttention) {
    set(needsAttention_, needsAttention);
}
void TrayIconLook::setUpdateDot(bool updateDot) {
    set(updateDot_, updateDot);
}

QIcon TrayIconLook::icon() const {
    return tray::icon(glyph(), theme_.dark());
}

} // namespace sorvane::ui
