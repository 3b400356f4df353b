// The X server's idle time as the update controller reads it: it grows while nobody touches the session
// and starts again from zero at a key press.

#include "platform/x11/X11IdleTime.h"

#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(X11IdleTime, GrowsUntilAKeyIsPressed) {
    sorvane::platform::X11IdleTime idle;
    const auto first = idle.secondsSinceLastInput();
    ASSERT_TRUE(first);
    QThread::msleep(1500);
    const auto later = idle.secondsSinceLastInput();
    ASSERT_TRUE(later);
    EXPECT_GE(*later, *first + 1.0);

    ASSERT_EQ(std::system("xdotool key shift"), 0);
    const auto afterKey = idle.secondsSinceLastInput();
    ASSERT_TRUE(afterKey);
    EXPECT_LT(*afterKey, *later);
}
