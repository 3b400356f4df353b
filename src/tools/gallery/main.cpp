// sorvane-gallery: shows the shared components and the status pill cycling through its states; with
// --screenshots FOLDER writes the interface's screenshots, with --measure-cpu [SECONDS] prints the pill's
// CPU use.
#include "CpuUse.h"
#include "GalleryView.h"
#include "Scenes.h"
#include "Screenshots.h"
#include "app/Backends.h"
#include "ui/UiEngine.h"
#include "ui/pill/PillController.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

using namespace sorvane;

namespace {

// The gallery in a window, and the pill stepping through its states every two seconds.
int browse() {
    ui::Theme theme(app::Backends::colorScheme());
    QQmlEngine engine;
    ui::installUi(engine, theme);
    QQuickWindow window;
    window.setTitle(QStringLiteral("Sorvane components"));
    auto page = gallery::componentGallery(engine);
    if (!page) return 1;
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(page->implicitWidth(), page->implicitHeight()));
    window.resize(page->size().toSize());
    window.show();

    ui::PillModel model;
    const auto hints = app::Backends::windowHints();
    ui::PillController pill(model, engine, *hints);
    pill.setShowWhileIdle(true);
    std::size_t next = 0;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        const auto scenes = gallery::pillScenes(QDateTime::currentDateTimeUtc());
        const auto& scene = scenes[next++ % scenes.size()];
        model.setLevel(scene.level);
        model.setState(scene.state);
    });
    steps.start(2000);
    QObject::connect(&window, &QWindow::visibleChanged, qApp, [](bool visible) {
        if (!visible) QCoreApplication::quit();
    });
    const int status = QCoreApplication::exec();
    page.reset();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv); // the tray menu is a widget
    ui::useSoftwareRendering();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--screenshots"))
        return gallery::writeScreenshots(args[2]);
    if (args.size() >= 2 && args[1] == QLatin1String("--measure-cpu"))
        return gallery::measureCpuUse(args.size() >= 3 ? args[2].toInt() : 10);
    if (args.size() >= 2) {
        std::fprintf(stderr, "usage: sorvane-gallery [--screenshots FOLDER | --measure-cpu [SECONDS]]\n");
        return 2;
    }
    return browse();
}
