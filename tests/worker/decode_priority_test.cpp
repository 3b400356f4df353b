// The decoding thread's nice value: what the limits let it take, and that taking it touches that
// thread alone.
#include "worker/DecodePriority.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace sorvane::worker;

TEST(DecodePriority, ReachableNiceFollowsTheNiceLimit) {
    struct Case {
        int current;
        unsigned long long limit;
        std::optional<int> expected;
    } cases[] = {
        {0, 0, std::nullopt},                         // no lowering allowed at all
        {0, 20, std::nullopt},                        // down to 0: no lower than now
        {0, 25, -5},                                  // part of the way
        {0, 40, DecodePriority::highNice},            // all the way, never beyond what is asked
        {0, 1000, DecodePriority::highNice},          // a limit past the scale
        {5, 20, 0},                                   // a niced worker comes back to 0
        {DecodePriority::highNice, 40, std::nullopt}, // already there
        {-15, 40, std::nullopt},                      // already higher than asked: never made lower
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodePriority::reachableNice(c.current, c.limit), c.expected)
            << "nice " << c.current << ", limit " << c.limit;
}

TEST(DecodePriority, RaisingTouchesTheCallingThreadOnly) {
    const pid_t main = DecodePriority::callingThread();
    const int mainBefore = DecodePriority::niceOf(main);
    int before = 0;
    std::optional<int> taken;
    int after = 0;
    std::thread decoder([&] {
        const pid_t self = DecodePriority::callingThread();
        before = DecodePriority::niceOf(self);
        taken = DecodePriority::raiseCallingThread();
        after = DecodePriority::niceOf(self);
    });
    decoder.join();
    if (taken) {
        EXPECT_EQ(*taken, after);
        EXPECT_LT(after, before);
        EXPECT_GE(after, DecodePriority::highNice);
    } else {
        EXPECT_EQ(after, before);
    }
    // Root may take any nice value, so the whole way is taken.
    if (geteuid() == 0) {
        EXPECT_EQ(taken, DecodePriority::highNice);
    }
    EXPECT_EQ(DecodePriority::niceOf(main), mainBefore);
}
