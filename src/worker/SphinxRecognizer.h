#pragma once
// Streaming recognition with pocketsphinx: audio is decoded as it arrives, so the transcript is ready
// moments after the dictation ends.

#include "worker/CepstralMean.h"
#include "worker/Recognizer.h"
#include "worker/TranscriptShaper.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ps_decoder_s;
struct ngram_model_s;

namespace sorvane::worker {

// The three parts of a pocketsphinx model inside one model folder.
struct ModelFiles {
    std::filesystem::path acousticModel; // folder holding "mdef", "means", ...
    std::filesystem::path languageModel; // "*.lm.bin", "*.lm" or "*.dmp"
    std::filesystem::path dictionary;    // "*.dict"

    // Looks for the parts in folder and in its direct subfolders; none when one is missing.
    static std::optional<ModelFiles> find(const std::filesystem::path& folder);
};

class SphinxRecognizer : public Recognizer {
public:
    // Loads the model; throws std::runtime_error with a readable reason.
    explicit SphinxRecognizer(const ModelFiles& files);
    ~SphinxRecognizer() override;
    SphinxRecognizer(const SphinxRecognizer&) = delete;
    SphinxRecognizer& operator=(const SphinxRecognizer&) = delete;

    // Starts a new dictation, discarding any unfinished one.
    void begin() override;
    // Decodes 16 kHz mono samples of the current dictation.
    void feed(std::span<const std::int16_t> samples, bool moreWaiting) override;
    // Ends the dictation and returns its shaped text, which ends with a sentence end.
    ShapedTranscript finish() override { return finish(PauseRule{}); }
    ShapedTranscript finish(const PauseRule& rule);
    ModelDescription description() const override { return description_; }
    std::string finishTimes() const override;
    // The engine's best guess at the words of the current piece so far, as its dictionary spells them.
    std::string heardSoFar() const;

    // Where the last finish() spent its time, in milliseconds: decoding the frames still buffered in the
    // engine, finding the best path through the word lattice, shaping the text.
    struct FinishTimes {
        double lastFrames = 0;
        double bestPath = 0;
        double shaping = 0;
    };
    const FinishTimes& lastFinishTimes() const { return finishTimes_; }

    // Frames of quiet after speech at which the current piece of speech is decoded on its own and the
    // recogniser starts afresh for the next one (its language model then sees a sentence start).
    static constexpr int splitQuietFrames = 60;

private:
    void levelOf(std::span<const std::int16_t> samples);
    void endUtterance(FinishTimes* times = nullptr);
    // Decodes the piece's held audio now that the cepstral mean has settled: from the piece's start again
    // when some of it went to the engine before.
    void decodeWithSettledMean();
    // Decodes the held audio put off while more audio was waiting, each part with the mean it had.
    void decodeUnsettled();
    void scoreSentenceStarts();
    bool quiet(float level) const;

    ps_decoder_s* decoder_ = nullptr;
    ngram_model_s* languageModel_ = nullptr; // owned by the decoder
    std::unique_ptr<CepstralMean> cepstralMean_;
    bool inUtterance_ = false;
    std::vector<float> levels_;         // one loudness value (dB) per 10 ms frame
    std::vector<std::int16_t> partial_; // samples of the frame not yet complete
    std::vector<std::int16_t> held_;    // the piece's audio decoded before the cepstral mean settled
    std::size_t heldFrom_ = 0;          // the sample of the dictation at which held_ starts
    bool heldDecoded_ = false;          // whether some of held_ went to the engine before the mean settled
    // Parts of held_ not decoded yet (the decoder was behind), with the mean each was to be decoded with.
    struct Unsettled {
        std::size_t from = 0;
        std::size_t count = 0;
        std::vector<float> mean;
    };
    std::vector<Unsettled> unsettled_;
    int frameOffset_ = 0;          // the dictation's frame at which the engine's stream started
    std::vector<TimedWord> words_; // words of the pieces already decoded
    std::size_t samplesFed_ = 0;
    std::vector<int> histogram_; // levels in half-decibel bins, for a running noise floor
    int heardFrames_ = 0;        // frames in the histogram: all but digital silence
    int speechFrames_ = 0;       // loud frames in the current piece
    int trailingQuiet_ = 0;      // quiet frames at the end of the audio so far
    FinishTimes finishTimes_;
    ModelDescription description_;
};

} // namespace sorvane::worker
