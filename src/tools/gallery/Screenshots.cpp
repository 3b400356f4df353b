#include "Screenshots.h"

#include "GalleryView.h"
#include "Scenes.h"
#include "Windows.h"
#include "app/Backends.h"
#include "ui/UiEngine.h"
#include "ui/pill/PillController.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Theme.h"
#include "ui/tray/TrayIcon.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cstdio>

namespace sorvane::gallery {

namespace {

using ui::Theme;

// A calm desktop-like backdrop for pictures of floating things.
void paintDesktop(QPainter& painter, const QRectF& area, bool dark) {
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, dark ? QColor(0x2B, 0x2E, 0x36) : QColor(0xDF, 0xE5, 0xEC));
    gradient.setColorAt(1, dark ? QColor(0x1A, 0x1C, 0x21) : QColor(0xC8, 0xD1, 0xDB));
    painter.fillRect(area, gradient);
}

} // namespace

// Prints the path of each written file to standard output and failures to standard error, so the
// output serves as a list of the pictures. A null image cannot be saved and gives false.
bool savePng(const QImage& image, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (image.save(path)) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "sorvane-gallery: cannot write %s\n", qPrintable(path));
    return false;
}

namespace {

QImage gallery(QQmlEngine& engine) {
    QQuickWindow window;
    window.setColor(Qt::white);
    auto view = componentGallery(engine);
    if (!view) return {};
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
    window.resize(view->size().toSize());
    window.show();
    settle(800);
    QImage image = window.grabWindow();
    view.reset();
    return image;
}

// Each pill scene as its own picture on a backdrop, and one sheet with all of them labelled.
// The model reads `clock`, which stands at `now` but for the step that lets the waveform ease to each
// scene's level, as it does on screen.
bool pills(ui::PillController& pill, ui::PillModel& model, QDateTime& clock, const QDateTime& now,
           const QString& folder, const QString& appearance, bool dark) {
    const auto scenes = pillScenes(now);
    constexpr int labelWidth = 130, gap = 6;
    const QSize pillSize = ui::PillController::size;
    QImage sheet;
    QPainter sheetPainter;
    bool ok = true;
    int row = 0;
    for (const PillScene& scene : scenes) {
        pill.setShowWhileIdle(scene.state.which == core::DictationState::Case::idle);
        model.setLevel(scene.level);
        model.setState(scene.state);
        // The easing's end is under a second away: the timer's label reads the same.
        if (model.content() == ui::PillModel::Recording) clock = now.addMSecs(ui::PillModel::levelEasingMs);
        settle(450);
        const QImage grab = pill.window().grabWindow();
        clock = now;
        const qreal ratio = grab.devicePixelRatio();
        if (sheet.isNull()) {
            const QSize logical(labelWidth + pillSize.width(),
                                int(scenes.size()) * (pillSize.height() + gap) + gap);
            sheet = QImage(logical * ratio, QImage::Format_ARGB32_Premultiplied);
            sheet.setDevicePixelRatio(ratio);
            sheetPainter.begin(&sheet);
            paintDesktop(sheetPainter, QRectF(QPointF(), QSizeF(logical)), dark);
            sheetPainter.setPen(dark ? QColor(0xD4, 0xD4, 0xD8) : QColor(0x3F, 0x3F, 0x46));
        }
        QImage single(grab.size(), QImage::Format_ARGB32_Premultiplied);
        single.setDevicePixelRatio(ratio);
        {
            QPainter painter(&single);
            paintDesktop(painter, QRectF(QPointF(), QSizeF(pillSize)), dark);
            painter.drawImage(QPointF(), grab);
        }
        ok &= savePng(single, folder, QStringLiteral("pill-%1-%2").arg(scene.name, appearance));
        const int y = gap + row++ * (pillSize.height() + gap);
        sheetPainter.drawText(QRect(12, y, labelWidth - 12, pillSize.height()), Qt::AlignVCenter, scene.name);
        sheetPainter.drawImage(QPointF(labelWidth, y), grab);
    }
    sheetPainter.end();
    pill.setShowWhileIdle(false);
    model.setState(core::DictationState::idle());
    return ok && savePng(sheet, folder, QStringLiteral("pill-%1").arg(appearance));
}

// Every tray glyph at the usual tray sizes on a panel of the appearance, and the 22-pixel one enlarged
// four times (pixels kept square) to judge its sharpness.
QImage trayIcons(bool dark) {
    using ui::TrayGlyph;
    const std::vector<TrayGlyph> glyphs{TrayGlyph::mic, TrayGlyph::micWithDot, TrayGlyph::waveform,
                                        TrayGlyph::ellipsis, TrayGlyph::attention};
    const std::vector<int> sizes{16, 22, 24, 32, 48};
    constexpr int cell = 104, zoom = 4;
    // Five rows of 56, the enlarged glyph of 88 and a margin of 16 at both ends make 400 pixels.
    const int height = 16 + 56 * int(sizes.size()) + 22 * zoom + 16;
    QImage image(cell * int(glyphs.size()), height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::dynamic(Theme::Color::bgWindow).resolve(dark));
    QPainter painter(&image);
    const QColor color = ui::tray::color(dark);
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        int y = 16;
        for (const int size : sizes) {
            // Centres the glyph in its column and in a 48-pixel box: size 16 is moved 44 across
            // and 16 down.
            painter.drawImage(int(g) * cell + (cell - size) / 2, y + (48 - size) / 2,
                              ui::tray::render(glyphs[g], size, color));
            y += 56;
        }
        // scaled uses the fast transformation by default, which repeats pixels and does not blend
        // them; smooth scaling would hide the blur this is meant to show.
        const QImage big = ui::tray::render(glyphs[g], 22, color).scaled(22 * zoom, 22 * zoom);
        painter.drawImage(int(g) * cell + (cell - 22 * zoom) / 2, y, big);
    }
    return image;
}

// Every icon at 16, 20, 24 and 48 pixels in the default icon colour on the window colour, and the logo,
// to judge each drawing at the sizes it is used in.
QImage iconSheet(bool dark) {
    QStringList names = Theme::iconNames();
    names << QStringLiteral("logo");
    const std::vector<int> sizes{16, 20, 24, 48};
    constexpr int cell = 64;
    // Two icons stand side by side, each with four cells of 64, so the sheet is 512 wide. The
    // number of rows is rounded up: 5 names need 3.
    QImage image(cell * int(sizes.size()) * 2, cell * ((int(names.size()) + 1) / 2),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::dynamic(Theme::Color::bgWindow).resolve(dark));
    QPainter painter(&image);
    const QColor color = Theme::dynamic(Theme::Color::iconDefault).resolve(dark);
    for (int i = 0; i < names.size(); ++i) {
        // Even indexes go left and odd ones right: i = 3 starts at x 256, y 64.
        const int x0 = (i % 2) * cell * int(sizes.size()), y0 = (i / 2) * cell;
        for (std::size_t s = 0; s < sizes.size(); ++s)
            painter.drawImage(x0 + int(s) * cell + (cell - sizes[s]) / 2, y0 + (cell - sizes[s]) / 2,
                              ui::Icons::render(names[i], sizes[s], color));
    }
    return image;
}

} // namespace

int writeScreenshots(const QString& folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "sorvane-gallery: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    Theme theme(app::Backends::colorScheme());
    QQmlEngine engine;
    ui::installUi(engine, theme);
    // The pill's clock stands still, so the timer and the dots read the same in every picture; it steps
    // only for the waveform's easing.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime clock = now;
    ui::PillModel model([&clock] { return clock; });
    const auto hints = app::Backends::windowHints();
    ui::PillController pill(model, engine, *hints);
    bool ok = true;
    for (const Theme::Appearance appearance : {Theme::Light, Theme::Dark}) {
        theme.setAppearance(appearance);
        const QString name = Theme::appearanceName(appearance);
        const QImage page = gallery(engine);
        ok &= !page.isNull() && savePng(page, folder, QStringLiteral("gallery-%1").arg(name));
        ok &= pills(pill, model, clock, now, folder, name, theme.dark());
        ok &= savePng(trayIcons(theme.dark()), folder, QStringLiteral("tray-%1").arg(name));
        ok &= savePng(iconSheet(theme.dark()), folder, QStringLiteral("icons-%1").arg(name));
    }
    theme.setAppearance(Theme::System);
    ok &= windowScreenshots(folder);
    return ok ? 0 : 1;
}

} // namespace sorvane::gallery
