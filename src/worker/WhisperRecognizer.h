#pragma once
// Recognition with a Whisper model through whisper.cpp: the dictation's audio is kept and decoded when it
// ends, with an encoder context sized to the audio (not padded to 30 s), greedy decoding without
// timestamps or temperature fallback, and the model's own punctuation and capitals. A dictation longer
// than a few seconds is decoded window by window while the user still speaks, each ending in a pause
// (or, in a full window without one, at its quietest moment near the end), so the wait after the key
// is that of the audio after the last pause.

#include "worker/FrameLevels.h"
#include "worker/Recognizer.h"
#include "worker/WhisperModelFile.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct whisper_context;

namespace sorvane::worker {

class WhisperRecognizer : public Recognizer {
public:
    // Loads the model (already checked with inspectWhisperModel); throws std::runtime_error.
    WhisperRecognizer(const std::filesystem::path& file, const WhisperModelInfo& info,
                      const RecognizerOptions& options);
    ~WhisperRecognizer() override;
    WhisperRecognizer(const WhisperRecognizer&) = delete;
    WhisperRecognizer& operator=(const WhisperRecognizer&) = delete;

    void begin() override;
    void feed(std::span<const std::int16_t> samples, bool moreWaiting) override;
    ShapedTranscript finish() override;
    ModelDescription description() const override { return description_; }
    std::string finishTimes() const override;

    static constexpr int sampleRate = 16000;
    // Audio decoded in one call at most; longer dictations are cut into windows near this length.
    static constexpr std::size_t windowSamples = 25 * sampleRate;
    // Where in a full window the cut may fall: the quietest 10 ms in its last five seconds.
    static constexpr std::size_t cutSearchSamples = 5 * sampleRate;
    // A window ends early at a pause once it holds this much audio: at the last pause before, or else at
    // the first one after.
    static constexpr std::size_t pauseWindowSamples = 8 * sampleRate;
    // A window is never cut shorter than this.
    static constexpr std::size_t shortestWindowSamples = 3 * sampleRate;
    // A pause: this many 10 ms frames in a row, each this much quieter than the loud frames (the 90th
    // percentile) of the window's first pauseWindowSamples.
    static constexpr std::size_t pauseFrames = 30;
    static constexpr float pauseBelowLoudDb = 25.0f;
    // whisper.cpp decodes nothing shorter than a second: shorter audio is padded with silence to this.
    static constexpr std::size_t minimumSamples = sampleRate + sampleRate / 10;

    // The encoder context for this many samples: one position per 20 ms with a margin of 16, at most the
    // model's 1500 (30 s).
    static int audioContextFor(std::size_t samples);
    // The decoder's token cap for this many samples under the options (0: none).
    static int tokenCapFor(std::size_t samples, double tokensPerSecond);
    // The language whisper.cpp is asked for: an English-only model always gets "en".
    static std::string languageFor(const std::string& requested, bool englishOnly);
    // Decoding threads: the machine's idle cores (its cores less the load average), at least one and at
    // most four (whisper.cpp gains little past four, and its threads wait for each other by spinning, so
    // a thread more than the machine can run at once makes every step wait for it).
    static int threadsFor(int cores, double load);
    // The processors this process may run on: its affinity mask and a container's CPU quota (cgroup v2
    // "cpu.max"), not the machine's count — more decoding threads than that spin against each other.
    static int usableCores();
    // Where to cut audio that fills a window: the start of its quietest 10 ms frame in the last
    // cutSearchSamples before windowSamples.
    static std::size_t cutPoint(std::span<const float> audio);
    // Where a window of audio ends at a pause, by the rule of pauseWindowSamples: the middle of the pause;
    // none while the audio is shorter or no pause has ended yet. The same audio gives the same cut however
    // it arrived.
    static std::optional<std::size_t> pauseCut(std::span<const float> audio);
    // The same rule over the loudness of the audio's whole 10 ms frames (FrameLevels).
    static std::optional<std::size_t> pauseCutInLevels(std::span<const float> levels);

private:
    // One whisper.cpp call over audio; the text it wrote, trimmed.
    std::string decode(std::span<const float> audio);
    void decodeWindow(std::size_t cut);

    whisper_context* context_ = nullptr;
    RecognizerOptions options_;
    std::string language_;
    ModelDescription description_;
    std::vector<float> audio_;        // audio of the dictation not decoded yet
    FrameLevels levels_;              // loudness of audio_'s whole frames, measured once as they arrive
    std::vector<std::string> pieces_; // text of the windows already decoded
    double windowsMs_ = 0;            // time spent on windows while the user spoke
    double lastMs_ = 0;               // time spent on the last piece after the stop
    std::string failure_;             // why a window could not be decoded; finish() reports it
};

} // namespace sorvane::worker
