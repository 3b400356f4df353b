#include "platform/x11/X11IdleTime.h"

#include <gtest/gtest.h>

// Without a display to ask (a Wayland-only session, a service), the idle time is unknown, not a crash.
TEST(X11IdleTime, IsUnknownWithoutADisplay) {
    sorvane::platform::X11IdleTime idle(std::string(":97"));
    EXPECT_FALSE(idle.secondsSinceLastInput());
    EXPECT_FALSE(idle.secondsSinceLastInput());
}
