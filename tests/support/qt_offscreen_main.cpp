// GoogleTest entry for unit tests that need a QGuiApplication but no desktop (the application palette):
// it runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
