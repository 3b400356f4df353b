// The icon set: every IconName has its drawing under its raw value, icons take the asked colour, a
// missing icon is an empty square of the asked size, and the Icon component keeps its size either way.
#include "ui/theme/Icons.h"
#include "view_harness.h"

#include <gtest/gtest.h>

using namespace sorvane::ui;
using sorvane::testing::ViewHarness;

namespace {

// How many pixels of the image are at least partly covered.
int covered(const QImage& image) {
    // The comparison adds 1 or 0, so a faintly tinted edge pixel weighs as much as a solid one.
    // The result is an area in pixels, not a sum of coverage.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// The table is matched to allIconNames by position, so a new icon needs a row here at the same
// index as in that list.
TEST(Icons, EveryNameHasItsDrawingUnderItsRawValue) {
    const std::pair<IconName, const char*> table[] = {
        {IconName::appWindow, "app-window"},
        {IconName::book, "book"},
        {IconName::check, "check"},
        {IconName::copy, "copy"},
        {IconName::download, "download"},
        {IconName::home, "home"},
        {IconName::info, "info"},
        {IconName::infinity, "infinity"},
        {IconName::keyboard, "keyboard"},
        {IconName::mic, "mic"},
        {IconName::plus, "plus"},
        {IconName::pointer, "pointer"},
        {IconName::search, "search"},
        {IconName::shield, "shield"},
        {IconName::trash, "trash"},
        {IconName::sliders, "sliders"},
        {IconName::type, "type"},
        {IconName::zap, "zap"},
        {IconName::pencil, "pencil"},
        {IconName::chevronDown, "chevron-down"},
        {IconName::chevronRight, "chevron-right"},
    };
    // This has to stop the test when it fails: the loop below runs to the size of allIconNames and
    // would read past the end of a shorter table.
    ASSERT_EQ(std::size(table), allIconNames.size());
    for (std::size_t i = 0; i < allIconNames.size(); ++i) {
        const auto [name, raw] = table[i];
        EXPECT_EQ(allIconNames[i], name) << raw;
        EXPECT_EQ(rawValue(name), raw);
        EXPECT_TRUE(Icons::exists(raw)) << raw;
        // A drawing, not a blot: something drawn, and most of the square left clear.
        const int area = covered(Icons::render(raw, 24, Qt::black));
        // At 24 by 24 the square has 576 pixels, so the accepted area runs from 25 to 287. An
        // empty image fails the lower bound and a filled square the upper one.
        EXPECT_GT(area, 24) << raw;
        EXPECT_LT(area, 24 * 24 / 2) << raw;
    }
}

TEST(Icons, DrawnInTheAskedColourOnly) {
    const QColor accent("#5E5CE6");
    const QImage image = Icons::render("mic", 32, accent);
    // The loops below read pixels up to 31, 31, so a wrong size must end the test here.
    ASSERT_EQ(image.size(), QSize(32, 32));
    int solid = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Partly covered edge pixels are skipped, because a colour read back from a
            // translucent pixel can differ slightly through rounding when the image is stored
            // premultiplied.
            if (pixel.alpha() < 255) continue;
            ++solid;
            EXPECT_EQ(pixel.rgb(), accent.rgb()) << x << "," << y;
        }
    // Without this count an image that has no opaque pixel would pass, since the loop would then
    // have compared nothing.
    EXPECT_GT(solid, 20);
}

TEST(Icons, StraightStrokesSitOnThePixelGridAtTheirDrawingSize) {
    // The plus is two strokes 2 pixels wide centred on pixel edges: fully covered pixels, no blur.
    const QImage plus = Icons::render("plus", 24, Qt::black);
    // The strokes are centred on coordinate 12 and reach from 11 to 13, which fills pixels 11 and
    // 12 exactly. Half a pixel of drift would leave partial alpha here and in pixels 10 and 13,
    // checked next.
    for (const QPoint p : {QPoint(11, 8), QPoint(12, 8), QPoint(8, 11), QPoint(8, 12), QPoint(16, 12)})
        EXPECT_EQ(qAlpha(plus.pixel(p)), 255) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(10, 8), QPoint(13, 8), QPoint(8, 10), QPoint(8, 13)})
        EXPECT_EQ(qAlpha(plus.pixel(p)), 0) << p.x() << "," << p.y();
}

TEST(Icons, AMissingIconIsAnEmptySquare) {
    EXPECT_FALSE(Icons::exists("no-such-icon"));
    const QImage image = Icons::render("no-such-icon", 20, Qt::black);
    EXPECT_EQ(image.size(), QSize(20, 20));
    EXPECT_EQ(covered(image), 0);
}

TEST(IconComponent, KeepsItsSizeAndTakesTheThemeColour) {
    ViewHarness harness;
    harness.theme.setAppearance(Theme::Light);
    QQmlComponent component(&harness.engine);
    component.setData("import QtQuick\nimport Sorvane.Ui\nRow {\n"
                      "  Icon { objectName: 'known'; name: 'mic'; size: 20 }\n"
                      "  Icon { objectName: 'missing'; name: 'no-such-icon'; size: 20 }\n"
                      "  Icon { objectName: 'themed'; name: 'mic'; color: Theme.iconAccent }\n}",
                      QUrl());
    // create() hands the root item to the caller. The pointer is declared after the harness, so
    // the items are destroyed before the engine that made them.
    std::unique_ptr<QQuickItem> icons(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(icons) << component.errorString().toStdString();
    auto* known = icons->findChild<QQuickItem*>("known");
    auto* missing = icons->findChild<QQuickItem*>("missing");
    auto* themed = icons->findChild<QQuickItem*>("themed");
    EXPECT_EQ(known->size(), QSizeF(20, 20));
    EXPECT_EQ(missing->size(), QSizeF(20, 20));
    EXPECT_EQ(themed->size(), QSizeF(16, 16)) << "the default size";
    EXPECT_EQ(themed->property("color").value<QColor>(), QColor("#5856E0"));
    // The item is not created again, so the second colour shows that its binding to
    // Theme.iconAccent follows a change of appearance.
    harness.theme.setAppearance(Theme::Dark);
    EXPECT_EQ(themed->property("color").value<QColor>(), QColor("#8D8BF3"));
}

} // namespace
