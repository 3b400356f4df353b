/*
 * Checks how DictationAudio turns byte frames into 16-bit samples, low byte first, and how it
 * counts them against the limit given at construction. A half sample and the count carry over from
 * one accept to the next, so the frames of a test depend on their order until reset.
 */
#include "worker/DictationAudio.h"

#include <gtest/gtest.h>

using sorvane::worker::DictationAudio;

TEST(DictationAudio, JoinsSamplesSplitAcrossFramesOfAnySize) {
    DictationAudio audio(1000);
    // Samples 0x0201 and 0x0403 delivered as 1, 2 and 1 bytes.
    EXPECT_TRUE(audio.accept(std::vector<std::uint8_t>{0x01}).samples.empty());
    EXPECT_EQ(audio.accept(std::vector<std::uint8_t>{0x02, 0x03}).samples, std::vector<std::int16_t>{0x0201});
    EXPECT_EQ(audio.accept(std::vector<std::uint8_t>{0x04}).samples, std::vector<std::int16_t>{0x0403});
    EXPECT_TRUE(audio.accept({}).samples.empty());
    EXPECT_EQ(audio.samples(), 2u);
}

TEST(DictationAudio, KeepsTheFirstSamplesUpToTheLimitAndAnnouncesItOnce) {
    DictationAudio audio(3);
    auto first = audio.accept(std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(first.samples.size(), 2u);
    EXPECT_FALSE(first.limitReachedNow);
    // Two samples are already counted, so only one of these two fits under the limit of 3.
    auto second = audio.accept(std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(second.samples.size(), 1u);
    EXPECT_TRUE(second.limitReachedNow);
    auto third = audio.accept(std::vector<std::uint8_t>(4, 0));
    EXPECT_TRUE(third.samples.empty());
    EXPECT_FALSE(third.limitReachedNow);
    EXPECT_EQ(audio.samples(), 3u);

    // A new dictation starts from zero and may announce the limit again; a pending half sample is dropped.
    audio.accept(std::vector<std::uint8_t>{9});
    audio.reset();
    // Were the 9 still pending, this sample would be 0x0109 instead of 1.
    EXPECT_EQ(audio.accept(std::vector<std::uint8_t>{1, 0}).samples, std::vector<std::int16_t>{1});
    EXPECT_TRUE(audio.accept(std::vector<std::uint8_t>(8, 0)).limitReachedNow);
}
