#pragma once
// Turns the recogniser's raw words and the audio's loudness into the text a speech engine writes:
// sentences joined with ". " (reported as soft breaks) where a pause and the language agree that one
// sentence ends and the next begins, commas at other long pauses, "I" for "i" and digits for number words.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::worker {

// One recognised word; frames are 10 ms steps from the start of the dictation, end inclusive.
struct TimedWord {
    std::string text;
    int startFrame = 0;
    int endFrame = 0;
    // How much more the language model expects a new sentence to begin at this word than the current
    // one to go on: the natural log of that ratio (negative when the words belong together).
    double sentenceStart = 0;
};

struct ShapedTranscript {
    std::string text;
    std::vector<std::int64_t> softBreaks; // UTF-16 offsets of the first character after each ". "
    bool operator==(const ShapedTranscript&) const = default;
};

// Where pauses become punctuation. A sentence ends at a pause of at least minSentenceFrames when
//   sentenceStart + pauseWeight * ln(pause / referencePause) + speakerWeight * ln(pause / speakerPause)
// reaches minScore: the longer the pause, both in itself and next to the speaker's own pauses, the less
// the language has to favour a new sentence. speakerPause is the mean of the dictation's pauses of at
// least minSentenceFrames, counted with one more pause of referencePause, so that a dictation with one
// pause is not its own yardstick. Other pauses of commaFrames or more become commas.
struct PauseRule {
    int commaFrames = 25;      // 0.25 s
    int minSentenceFrames = 5; // 0.05 s
    double referencePause = 10;
    double pauseWeight = 1.5;
    double speakerWeight = 2.0;
    double minScore = -1.5;
};

// A run of quiet frames: [startFrame, endFrame).
struct QuietRun {
    int startFrame = 0;
    int endFrame = 0;
    int length() const { return endFrame - startFrame; }
};

namespace TranscriptShaper {
// Frames quieter than this (dB) hold digital silence: zero samples, as some sources deliver before the
// microphone opens. They are quiet, but stay out of the noise-floor estimate, which would otherwise sink
// to zero and leave the room's real pauses above the quiet threshold.
constexpr float digitalSilenceDb = 1.0f;

// The level below which a frame is quiet, from the dictation's noise floor and speech level (the 5th and
// 90th percentiles of its frames' levels); none when the two lie too close together to tell pauses from
// speech.
std::optional<float> quietThreshold(float floorDb, float speechDb);

// Frames whose level lies in the lower part of the range between the dictation's noise floor and its
// speech level, grouped into runs of at least minFrames.
std::vector<QuietRun> quietRuns(const std::vector<float>& frameLevelsDb, int minFrames);

// pause[k]: frames of the longest quiet run between word k-1 and word k (pause[0] is 0). The recogniser
// stretches words over the silence around them, so a run belongs to the word boundary nearest to its
// middle; quiet before the first and after the last word belongs to none.
std::vector<int> pausesBetween(const std::vector<TimedWord>& words, const std::vector<QuietRun>& quiet);

// breaks[k]: whether a sentence ends before word k, by the rule above.
std::vector<bool> sentenceBreaks(const std::vector<TimedWord>& words, const std::vector<int>& pauses,
                                 const PauseRule& rule = {});

// The recogniser's word as written: alternate-pronunciation markers ("and(2)") removed; empty for
// silence and noise tokens ("<s>", "<sil>", "[NOISE]").
std::string cleanWord(const std::string& raw);

// Builds the text from words (already cleaned, in order) and the quiet runs of the same dictation.
ShapedTranscript shape(const std::vector<TimedWord>& words, const std::vector<QuietRun>& quiet,
                       const PauseRule& rule = {});

// Ends a non-empty text with a full stop unless it already ends a sentence (".", "?" or "!"), so that
// two dictations in a row do not run into one sentence.
void endSentence(ShapedTranscript& transcript);

// Number of UTF-16 code units of a UTF-8 string.
std::int64_t utf16Length(const std::string& utf8);
} // namespace TranscriptShaper

} // namespace sorvane::worker
