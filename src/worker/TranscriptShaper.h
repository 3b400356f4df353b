#pragma once
// Turns the recogniser's raw words and the audio's loudness into the text a speech engine writes:
// pieces of speech separated by a long pause become sentences joined with ". " (reported as soft
// breaks), shorter pauses become commas, "i" becomes "I" and number words become digits.

#include <cstdint>
#include <string>
#include <vector>

namespace sorvane::worker {

// One recognised word; frames are 10 ms steps from the start of the dictation, end inclusive.
struct TimedWord {
    std::string text;
    int startFrame = 0;
    int endFrame = 0;
};

struct ShapedTranscript {
    std::string text;
    std::vector<std::int64_t> softBreaks; // UTF-16 offsets of the first character after each ". "
    bool operator==(const ShapedTranscript&) const = default;
};

struct PauseThresholds {
    int commaFrames = 25;    // 0.25 s
    int sentenceFrames = 60; // 0.60 s
};

// A run of quiet frames: [startFrame, endFrame).
struct QuietRun {
    int startFrame = 0;
    int endFrame = 0;
    int length() const { return endFrame - startFrame; }
};

namespace TranscriptShaper {
// Frames whose level lies in the lower part of the range between the dictation's noise floor and its
// speech level, grouped into runs of at least minFrames.
std::vector<QuietRun> quietRuns(const std::vector<float>& frameLevelsDb, int minFrames);

// The recogniser's word as written: alternate-pronunciation markers ("and(2)") removed; empty for
// silence and noise tokens ("<s>", "<sil>", "[NOISE]").
std::string cleanWord(const std::string& raw);

// Builds the text from words (already cleaned, in order) and the quiet runs of the same dictation.
ShapedTranscript shape(const std::vector<TimedWord>& words, const std::vector<QuietRun>& quiet,
                       const PauseThresholds& thresholds = {});

// Number of UTF-16 code units of a UTF-8 string.
std::int64_t utf16Length(const std::string& utf8);
} // namespace TranscriptShaper

} // namespace sorvane::worker
