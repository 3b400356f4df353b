// Which XTest key events are Sorvane's own: announced transitions in order, other programs' keys in
// between, transitions that never arrived, and how long an announcement lasts.
#include "platform/OwnKeystrokes.h"

#include <gtest/gtest.h>

using sorvane::platform::OwnKeystrokes;
using namespace std::chrono_literals;

namespace {

struct OwnKeystrokesTest : ::testing::Test {
    std::chrono::steady_clock::time_point now{};
    OwnKeystrokes own{[this] { return now; }};
    static constexpr std::uint32_t ctrl = 37, v = 55, a = 38;
};

TEST_F(OwnKeystrokesTest, ClaimsTheAnnouncedPasteAndLeavesOtherProgramsKeys) {
    own.expect(ctrl, true);
    own.expect(v, true);
    own.expect(v, false);
    own.expect(ctrl, false);
    EXPECT_TRUE(own.claim(ctrl, true));
    EXPECT_FALSE(own.claim(a, true)); // xdotool typing meanwhile counts as the user's
    EXPECT_TRUE(own.claim(v, true));
    EXPECT_FALSE(own.claim(v, true)); // announced once, claimed once
    EXPECT_TRUE(own.claim(v, false));
    EXPECT_TRUE(own.claim(ctrl, false));
    EXPECT_EQ(own.waiting(), 0u);
    EXPECT_FALSE(own.claim(ctrl, true));
}

TEST_F(OwnKeystrokesTest, ATransitionThatNeverArrivedDoesNotBlockTheRest) {
    own.expect(ctrl, true);
    own.expect(v, true);
    EXPECT_TRUE(own.claim(v, true)); // the Ctrl press was lost
    EXPECT_EQ(own.waiting(), 0u);
    EXPECT_FALSE(own.claim(ctrl, true)); // a later Ctrl is the user's
}

TEST_F(OwnKeystrokesTest, AnnouncementsExpire) {
    own.expect(ctrl, true);
    now += OwnKeystrokes::lifetime - 1ms;
    own.expect(v, true);
    now += 1ms;
    EXPECT_FALSE(own.claim(ctrl, true));
    EXPECT_TRUE(own.claim(v, true));
}

} // namespace
