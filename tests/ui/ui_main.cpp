// GoogleTest entry for the views' tests: a QApplication, on the offscreen platform with software
// rendering for the unit tests (SORVANE_UI_OFFSCREEN), on the session's display for the others.
#include <QApplication>
#include <QQuickWindow>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifdef SORVANE_UI_OFFSCREEN
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
    QApplication app(argc, argv); // the tray menu is a widget
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
