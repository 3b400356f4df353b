/*
 * Checks how microphones are listed and looked up against four scripted sources, of which two
 * count as inputs: monitors and sources without channels are left out. Two of the sources share a
 * name, which lets the lookups show where a UID and a name are treated differently. A separate
 * test needs no audio system and covers equality and hashing of a device.
 */
#include "app/audio/AudioDevices.h"
#include "app/audio/audio_fakes.h"

#include <gtest/gtest.h>
#include <unordered_set>

using sorvane::app::AudioInputDevice;
using sorvane::app::AudioInputDeviceHash;
using sorvane::app::AudioDevices::device;
using sorvane::app::AudioDevices::inputs;
using sorvane::app::AudioDevices::uid;
using sorvane::testing::FakeSystem;
using sorvane::testing::FakeWorld;

namespace {

struct AudioDevicesTest : ::testing::Test {
    FakeWorld world;
    FakeSystem system{world};
    AudioDevicesTest() {
        world.addSource(0, "speaker.monitor", "Monitor of Speaker", 2, true);
        world.addSource(3, "usb_mic", "Microphone");
        world.addSource(6, "silent", "No channels", 0);
        world.addSource(7, "headset", "Microphone", 1);
    }
};

TEST_F(AudioDevicesTest, InputsAreRealMicrophonesInServerOrder) {
    const auto list = inputs(system);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (AudioInputDevice{3, "usb_mic", "Microphone"}));
    EXPECT_EQ(list[1], (AudioInputDevice{7, "headset", "Microphone"}));
}

TEST_F(AudioDevicesTest, LookUpByUidAndName) {
    EXPECT_EQ(device("headset", system)->id, 7u);
    EXPECT_FALSE(device("speaker.monitor", system));
    EXPECT_FALSE(device("Microphone", system)); // device() matches the UID only
    EXPECT_EQ(uid("headset", system), "headset");
    EXPECT_EQ(uid("Microphone", system), "usb_mic"); // a shared name gives the first
    EXPECT_FALSE(uid("Monitor of Speaker", system));
}

TEST(AudioInputDeviceTest, IdentityUsesAllThreeFields) {
    const AudioInputDevice a{1, "u", "n"};
    // Five values go in; the second a is a duplicate, while each of the others differs from a in
    // one field, so 4 remain.
    std::unordered_set<AudioInputDevice, AudioInputDeviceHash> set{
        a, {2, "u", "n"}, {1, "v", "n"}, {1, "u", "m"}, a};
    EXPECT_EQ(set.size(), 4u);
}

} // namespace
