// GoogleTest entry for tests that need a graphical Qt application: the clipboard, windows of their own
// (run inside the headless desktop session, tests/session).
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
