// GoogleTest entry for the views' tests: a QGuiApplication, on the offscreen platform with software
// rendering for the unit tests (SORVANE_UI_OFFSCREEN), on the session's display for the others.
#include <QGuiApplication>
#include <QQuickWindow>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifdef SORVANE_UI_OFFSCREEN
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
