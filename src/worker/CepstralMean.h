#pragma once
// The cepstral mean the speech engine subtracts from every frame, estimated afresh for each dictation.
// pocketsphinx keeps one running mean from utterance to utterance, so the voice, microphone and room of
// one dictation biased the recognition of the next. Here every dictation starts from the model's own
// initial mean, and the dictation's audio takes over as it arrives: from its first sound on, so that
// however long the user waits before speaking, the quiet before the first word does not weigh in. The
// recogniser decodes the first words again once 1.5 s of the audio count, so they are decoded with this
// voice's mean as well.

#include <cstdint>
#include <span>
#include <vector>

struct ps_decoder_s;
struct fe_s;

namespace sorvane::worker {

class CepstralMean {
public:
    // Weight of the model's initial mean, in frames of the dictation's own audio.
    static constexpr double priorFrames = 50;
    // A frame this much louder (dB) than the quietest one before it is the first sound.
    static constexpr float soundAboveQuietDb = 15.0f;
    // Without such a contrast within this many frames, the dictation's audio counts from its start.
    static constexpr std::size_t longestLeadIn = 100;
    // Frames of the dictation's own audio after which its mean is trusted (the recogniser decodes what
    // came before again). Fewer cost accuracy: 0.75 s of sound gave 8.9 % word errors on the benchmark's
    // synthesised voices, 1.5 s 7.8 %, 2 s no better.
    static constexpr double settleFrames = 150;

    // decoder: the engine whose mean this sets; it outlives this object.
    explicit CepstralMean(ps_decoder_s* decoder);
    ~CepstralMean();
    CepstralMean(const CepstralMean&) = delete;
    CepstralMean& operator=(const CepstralMean&) = delete;

    // A new dictation: back to the model's initial mean.
    void begin();
    // The dictation's next audio, before the engine decodes it, with the loudness (dB) of every 10 ms
    // frame of the dictation so far (this audio's included). Sets the engine's mean for it.
    void add(std::span<const std::int16_t> samples, std::span<const float> frameLevels);
    // Whether enough of the dictation's audio counts (settleFrames).
    bool settled() const { return frames_ >= settleFrames; }
    // The mean: the model's initial mean weighted as priorFrames frames, and the frames of the dictation
    // counted so far.
    std::vector<float> current() const;
    // Sets the engine's mean to the current one (again after the engine's own update at an utterance's
    // end), or to one current() gave earlier.
    void apply() { apply(current()); }
    void apply(const std::vector<float>& mean);

private:
    void count(const float* cepstrum);

    ps_decoder_s* decoder_;
    fe_s* frontEnd_ = nullptr; // a front end with the engine's settings, for the cepstra of the audio
    std::vector<float> initial_;
    std::vector<double> sum_;
    double frames_ = 0;
    std::size_t framesSeen_ = 0;
    float quietest_ = 0; // the quietest frame so far, digital silence aside
    bool soundStarted_ = false;
    std::vector<std::vector<float>> leadIn_; // cepstra before the first sound, in case it is speech
    std::vector<std::vector<float>> buffer_;
    std::vector<float*> rows_;
};

} // namespace sorvane::worker
