#include "core/media/MediaMuter.h"

#include <gtest/gtest.h>
#include <vector>

using sorvane::core::MediaMuter;
using sorvane::core::MemoryKeyValueStore;
using sorvane::core::OutputDevice;

namespace {

// An output whose state the test sets; records every setMuted call. A refusing device keeps its state.
class FakeOutput : public OutputDevice {
public:
    bool muted = false;
    bool playing = false;
    bool refuses = false;
    std::vector<bool> calls;

    bool isMuted() override { return muted; }
    bool isPlaying() override { return playing; }
    void setMuted(bool m) override {
        calls.push_back(m);
        if (!refuses) muted = m;
    }
};

struct MediaMuterTest : ::testing::Test {
    FakeOutput output;
    MemoryKeyValueStore defaults;
    MediaMuter muter{output, defaults};
    bool flag() const { return defaults.boolean(MediaMuter::flagKey); }
};

TEST_F(MediaMuterTest, NothingPlayingLeavesOutputAndFlagAlone) {
    muter.begin();
    EXPECT_TRUE(output.calls.empty());
    EXPECT_FALSE(defaults.contains(MediaMuter::flagKey));
    muter.end();
    EXPECT_TRUE(output.calls.empty());
    EXPECT_FALSE(output.muted);
}

TEST_F(MediaMuterTest, PlayingAudibleOutputIsMutedAndRestored) {
    output.playing = true;
    muter.begin();
    EXPECT_TRUE(output.muted);
    EXPECT_TRUE(flag());
    muter.end();
    EXPECT_FALSE(output.muted);
    EXPECT_FALSE(flag());
    EXPECT_EQ(output.calls, (std::vector<bool>{true, false}));
}

TEST_F(MediaMuterTest, UserMuteIsNeverUndone) {
    output.playing = true;
    output.muted = true;
    muter.begin();
    muter.end();
    EXPECT_TRUE(output.muted);
    EXPECT_TRUE(output.calls.empty());
    EXPECT_FALSE(flag());
}

TEST_F(MediaMuterTest, SecondBeginDoesNothingAndOneEndRestores) {
    output.playing = true;
    muter.begin();
    muter.begin(); // output now muted, flag set: must not be mistaken for a user mute
    EXPECT_EQ(output.calls.size(), 1u);
    muter.end();
    EXPECT_FALSE(output.muted);
    muter.end();
    EXPECT_EQ(output.calls, (std::vector<bool>{true, false}));
}

TEST_F(MediaMuterTest, LaunchTimeEndRecoversCrashedRun) {
    // A previous run muted and died: the flag is in the store, the output still muted.
    defaults.setValue(MediaMuter::flagKey, true);
    output.muted = true;
    MediaMuter fresh(output, defaults);
    fresh.end();
    EXPECT_FALSE(output.muted);
    EXPECT_FALSE(flag());
}

TEST_F(MediaMuterTest, LaunchTimeEndAfterUserUnmutedOnlyClearsFlag) {
    defaults.setValue(MediaMuter::flagKey, true);
    output.muted = false;
    muter.end();
    EXPECT_TRUE(output.calls.empty());
    EXPECT_FALSE(flag());
}

TEST_F(MediaMuterTest, FlagFollowsIntentWhenDeviceRefuses) {
    output.playing = true;
    output.refuses = true;
    muter.begin();
    EXPECT_TRUE(flag());
    EXPECT_FALSE(output.muted);
    muter.end(); // nothing muted at the device, so nothing to unmute
    EXPECT_FALSE(flag());
    EXPECT_EQ(output.calls, (std::vector<bool>{true}));
}

} // namespace
