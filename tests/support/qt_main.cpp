// GoogleTest entry for tests of Qt objects: a QCoreApplication exists so event loops, timers and
// coroutines on the main thread work (drive them with QCoro::waitFor or QTRY_*-style polling).
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
