#pragma once
// The tray icon's look: which glyph tells the state at a glance (in the order of priority: transcribing,
// listening, needs attention, update ready, resting), its accessible label, and its images in the
// colour that reads on a light or a dark panel.

#include "core/dictation/DictationState.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

namespace sorvane::ui {

class Theme;

enum class TrayGlyph { mic, micWithDot, waveform, ellipsis, attention };

namespace tray {

TrayGlyph glyph(core::DictationState::Case state, bool needsAttention, bool updateDot);
// "Sorvane, update ready" while the update dot shows, else "Sorvane".
QString accessibleLabel(TrayGlyph glyph);
// The glyph filling a square of `pixels` in `color`; the update dot is a filled circle 0.38 of the width
// across in the top-right corner, set off from the microphone by a thin gap.
QImage render(TrayGlyph glyph, int pixels, const QColor& color);
// The glyph's colour on a panel of the given appearance: the theme's primary text colour.
QColor color(bool dark);
// The icon in the usual tray sizes, for a panel of the given appearance.
QIcon icon(TrayGlyph glyph, bool dark);

} // namespace tray

// The tray icon's current look for the dictation's state, the attention and update marks and the theme's
// appearance; the application hands `icon()` and `accessibleLabel()` to its tray icon on `changed`.
class TrayIconLook : public QObject {
    Q_OBJECT
public:
    explicit TrayIconLook(Theme& theme, QObject* parent = nullptr);

    void setDictation(core::DictationState::Case state);
    void setNeedsAttention(bool needsAttention);
    void setUpdateDot(bool updateDot);

    TrayGlyph glyph() const { return tray::glyph(dictation_, needsAttention_, updateDot_); }
    QIcon icon() const;
    QString accessibleLabel() const { return tray::accessibleLabel(glyph()); }

signals:
    void changed();

private:
    template <typename T>
    void set(T& field, T value);

    Theme& theme_;
    core::DictationState::Case dictation_ = core::DictationState::Case::idle;
    bool needsAttention_ = false;
    bool updateDot_ = false;
};

} // namespace sorvane::ui
