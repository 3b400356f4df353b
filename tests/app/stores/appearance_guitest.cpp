// The appearance setting drives the application palette: light and dark force one, system hands the
// colours back to the desktop's theme.

#include "store_fixture.h"

#include <QGuiApplication>
#include <QPalette>

namespace app = sorvane::app;
namespace platform = sorvane::platform;
namespace text = sorvane::text;
namespace st = sorvane::testing;
using sorvane::core::Appearance;

namespace {

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

class AppearanceFixture : public st::StoreFixture {};

} // namespace

TEST_F(AppearanceFixture, TheSettingSetsTheApplicationPalette) {
    const QPalette desktop = QGuiApplication::palette();
    settings.setAppearance(Appearance::dark);
    EXPECT_TRUE(isDark(QGuiApplication::palette()));
    settings.setAppearance(Appearance::light);
    EXPECT_FALSE(isDark(QGuiApplication::palette()));
    settings.setAppearance(Appearance::dark);
    settings.setAppearance(Appearance::system);
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), desktop.color(QPalette::Window));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));

    // Loading applies nothing by itself; applyAppearance() does (the application calls it at launch).
    settings.setAppearance(Appearance::dark);
    QGuiApplication::setPalette(QPalette());
    app::AppSettings reloaded(userDefaults, loginItem, devices,
                              [](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    EXPECT_FALSE(isDark(QGuiApplication::palette()));
    reloaded.applyAppearance();
    EXPECT_TRUE(isDark(QGuiApplication::palette()));
    QGuiApplication::setPalette(QPalette());
}
