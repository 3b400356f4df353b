// The pocketsphinx engine on the system's English model, fed synthesised speech as a microphone delivers
// it: in pieces of 100 ms.

#include "support/TempFolder.h"
#include "support/WorkerProcess.h"
#include "worker/SphinxRecognizer.h"

#include <gtest/gtest.h>

using namespace sorvane::worker;

namespace {

using Samples = std::vector<std::int16_t>;

// The model is loaded once and the recognizer shared by the tests, so each dictation must open
// with begin() and close with finish() to leave nothing for the next.
class SphinxRecognizerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto files = ModelFiles::find("/usr/share/pocketsphinx/model/en-us");
        // A missing model stops the setup here, before files is dereferenced.
        ASSERT_TRUE(files) << "the system's English model is installed by scripts/install-deps";
        recognizer = new SphinxRecognizer(*files);
    }
    static void TearDownTestSuite() {
        delete recognizer;
        recognizer = nullptr;
    }

    static Samples speech(const std::string& text) {
        static const sorvane::testing::TempFolder scratch;
        const auto bytes = sorvane::testing::speechPcm(scratch.path(), text);
        Samples out(bytes.size() / 2);
        // Samples arrive low byte first: 0x34, 0x12 becomes 0x1234, and 0xFF, 0xFF becomes -1
        // through the cast.
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return out;
    }
    static Samples silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * 16000), 0); }
    static Samples concat(std::initializer_list<Samples> parts) {
        Samples out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    // Feeds 100 ms at a time; behind: as a decoder that is behind sees it, more audio waiting after every
    // piece but the last.
    static void feedPaced(const Samples& audio, bool behind = false) {
        for (std::size_t at = 0; at < audio.size(); at += 1600) {
            const std::size_t count = std::min<std::size_t>(1600, audio.size() - at);
            // The flag says whether more audio waits after this piece. With behind set, 4000
            // samples go in as 1600, 1600 and 800, flagged true, true and false.
            recognizer->feed(std::span(audio).subspan(at, count), behind && at + count < audio.size());
        }
    }

    static SphinxRecognizer* recognizer;
};

// A static data member that is not inline needs this one definition outside the class; it stays
// null until the suite's setup.
SphinxRecognizer* SphinxRecognizerTest::recognizer = nullptr;

TEST_F(SphinxRecognizerTest, ADictationTooShortForItsOwnMeanIsDecodedBeforeTheStop) {
    const Samples words = speech("thank you");
    // Guards the premise: at 160 samples a frame, or 10 ms, the words alone must be shorter than
    // the settling time, or the test would exercise another path.
    ASSERT_LT(words.size(), std::size_t(CepstralMean::settleFrames * 160))
        << "shorter than the mean's settling";
    recognizer->begin();
    feedPaced(concat({silence(0.25), words, silence(0.25)}));
    // Asked before finish(), so any text here must come from audio decoded while it was being fed.
    EXPECT_NE(recognizer->heardSoFar(), "") << "the audio waits for the stop";
    const auto text = recognizer->finish().text;
    // The first letter is left out so that both "Thank you" and "thank you" match.
    EXPECT_NE(text.find("hank you"), std::string::npos) << text;
}

TEST_F(SphinxRecognizerTest, ADecoderThatIsBehindPutsOffTheUnsettledAudioAndHearsTheSameWords) {
    const Samples words = speech("see you tomorrow");
    const Samples longer = speech("please send the report to the team by friday");
    ASSERT_GT(longer.size(), std::size_t(CepstralMean::settleFrames * 160))
        << "long enough for the mean to settle";
    // One clip has words too short for the mean to settle, the other has speech long enough, so
    // both paths are compared.
    for (const Samples& audio :
         {concat({silence(0.25), words, silence(0.25)}), concat({silence(0.25), longer})}) {
        recognizer->begin();
        feedPaced(audio);
        // The text from an engine that keeps up is the reference for the second pass over the same
        // audio.
        const std::string paced = recognizer->finish().text;
        recognizer->begin();
        recognizer->feed(std::span(audio).first(1600), true);
        EXPECT_EQ(recognizer->heardSoFar(), "") << "decoded although more audio waits";
        // Goes on from sample 1600, where the first piece ended, so no audio is fed twice. The
        // last piece carries no waiting flag.
        feedPaced(Samples(audio.begin() + 1600, audio.end()), true);
        EXPECT_EQ(recognizer->finish().text, paced);
    }
}

TEST_F(SphinxRecognizerTest, PiecesDecodedAgainOnceTheMeanSettledKeepTheirPlaceInTheDictation) {
    // The first piece ends at the pause before the mean settles; the second is decoded again from its own
    // start when it does, and the pause between them still makes a sentence break.
    recognizer->begin();
    // The full second of silence between the sentences is the pause that must give the break; the
    // short ones only pad the ends.
    feedPaced(concat({silence(0.3), speech("good morning"), silence(1.0),
                      speech("we need five apples and two pears"), silence(0.3)}));
    const auto shaped = recognizer->finish();
    // Fatal on a mismatch, because the next line reads the first element.
    ASSERT_EQ(shaped.softBreaks.size(), 1u) << shaped.text;
    const auto at = static_cast<std::size_t>(shaped.softBreaks[0]);
    // A break is the offset just after the full stop and space: in "Good morning. We need" it
    // would be 14, and the two characters from 12 are ". ".
    EXPECT_EQ(shaped.text.substr(at - 2, 2), ". ") << shaped.text;
    EXPECT_NE(shaped.text.find("morning"), std::string::npos) << shaped.text;
    EXPECT_GT(shaped.text.find("apples"), at) << shaped.text;
}

} // namespace
