// The tray icon's look: the glyph for each state in the order of priority, its accessible label, the
// update dot actually drawn, and the look reporting only changes that show.
#include "ui/theme/Theme.h"
#include "ui/tray/TrayIcon.h"
#include "view_harness.h"
#include "support/DictationStates.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sorvane::ui;
using State = sorvane::core::DictationState;
using Case = State::Case;
using Outcome = sorvane::core::InsertionOutcome::Case;
namespace states = sorvane::testing::states;
using sorvane::testing::FakeColorScheme;

namespace {

// Checks the tray's look from the free functions up to the object that combines them: the choice
// of glyph from state, attention and dot, then the label, the drawn pixels and the colour, and
// last TrayIconLook. The tests before the last are plain calls that share nothing. The last drives
// one object through a sequence in which the expected signal count builds on the earlier steps, so
// its order matters.
TEST(TrayIcon, GlyphByPriority) {
    using P = Case;
    // Rows with both flags set show which wins: transcribing, starting and listening hide
    // attention and dot alike, and idle with both gives attention, so the dot needs attention to
    // be off.
    const struct {
        Case state;
        bool attention, dot;
        TrayGlyph glyph;
    } table[] = {
        {P::transcribing, true, true, TrayGlyph::ellipsis},
        {P::transcribing, false, false, TrayGlyph::ellipsis},
        {P::starting, true, true, TrayGlyph::waveform},
        {P::listening, true, true, TrayGlyph::waveform},
        {P::listening, false, false, TrayGlyph::waveform},
        {P::idle, true, true, TrayGlyph::attention},
        {P::error, true, false, TrayGlyph::attention},
        {P::idle, false, true, TrayGlyph::micWithDot},
        {P::done, false, true, TrayGlyph::micWithDot},
        {P::idle, false, false, TrayGlyph::mic},
        {P::learned, false, false, TrayGlyph::mic},
        {P::notReady, false, false, TrayGlyph::mic},
    };
    for (const auto& row : table)
        EXPECT_EQ(tray::glyph(row.state, row.attention, row.dot), row.glyph)
            << int(row.state) << " attention " << row.attention << " dot " << row.dot;
}

TEST(TrayIcon, LabelSaysUpdateReadyOnlyWhileTheDotShows) {
    EXPECT_EQ(tray::accessibleLabel(TrayGlyph::micWithDot), "Sorvane, update ready");
    for (const TrayGlyph g : {TrayGlyph::mic, TrayGlyph::waveform, TrayGlyph::ellipsis, TrayGlyph::attention})
        EXPECT_EQ(tray::accessibleLabel(g), "Sorvane");
}

TEST(TrayIcon, EveryGlyphIsDrawnAndTheDotSitsTopRight) {
    for (const TrayGlyph g : {TrayGlyph::mic, TrayGlyph::micWithDot, TrayGlyph::waveform, TrayGlyph::ellipsis,
                              TrayGlyph::attention}) {
        const QImage image = tray::render(g, 22, Qt::black);
        // Counts pixels with some opacity out of 22 × 22 = 484, so a blank image fails while thin
        // strokes with soft edges still pass.
        int drawn = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 15) << int(g);
    }
    // The dot is 0.38 of the width across in the top-right corner: its middle is drawn, and the plain
    // microphone leaves that place empty.
    const int size = 48, middle = int(size - 0.19 * size);
    // At size 48 this is column int(48 - 9.12) = 38 and row int(9.12) = 9.
    EXPECT_EQ(qAlpha(tray::render(TrayGlyph::micWithDot, size, Qt::black).pixel(middle, int(0.19 * size))),
              255);
    EXPECT_EQ(qAlpha(tray::render(TrayGlyph::mic, size, Qt::black).pixel(middle, int(0.19 * size))), 0);
}

TEST(TrayIcon, GlyphColourReadsOnThePanel) {
    EXPECT_EQ(tray::color(false), QColor("#18181B"));
    EXPECT_EQ(tray::color(true), QColor("#F7F7F8"));
    const QIcon icon = tray::icon(TrayGlyph::mic, true);
    // QIcon may return a smaller pixmap than asked for, so an equal size shows that the icon can
    // serve it.
    for (const int size : {16, 22, 24, 32, 48})
        EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
}

TEST(TrayIconLook, ReportsChangesOfGlyphAndAppearanceOnly) {
    // The theme owns the scheme; the raw pointer stays usable as long as the theme lives.
    auto* scheme = new FakeColorScheme;
    Theme theme{std::unique_ptr<sorvane::platform::ColorSchemeSource>(scheme)};
    TrayIconLook look(theme);
    QSignalSpy changes(&look, &TrayIconLook::changed);
    look.setUpdateDot(true);
    EXPECT_EQ(look.glyph(), TrayGlyph::micWithDot);
    EXPECT_EQ(look.accessibleLabel(), "Sorvane, update ready");
    look.setDictation(Case::listening);
    look.setNeedsAttention(true); // hidden behind the waveform
    look.setDictation(Case::starting);
    // One change for the dot and one for the waveform; attention and starting left the waveform in
    // place.
    EXPECT_EQ(changes.size(), 2);
    look.setDictation(Case::idle);
    EXPECT_EQ(look.glyph(), TrayGlyph::attention);
    EXPECT_EQ(look.accessibleLabel(), "Sorvane");
    EXPECT_EQ(changes.size(), 3);
    // The glyph stays the same here, so the fourth change comes from the appearance alone.
    scheme->set(true);
    EXPECT_EQ(changes.size(), 4);
    const QImage image = look.icon().pixmap(22, 22).toImage();
    int solid = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Soft edge pixels are partly transparent, so just the opaque ones can equal the
            // colour exactly.
            if (image.pixelColor(x, y).alpha() < 255) continue;
            ++solid;
            EXPECT_EQ(image.pixel(x, y), tray::color(true).rgb());
        }
    EXPECT_GT(solid, 0) << "the glyph in the dark panel's colour";
}

} // namespace
