#pragma once
// What the worker asks of a speech engine, whichever it is: a dictation begins, its audio arrives in
// pieces on the decoding thread, and finish() returns the shaped transcript. Which engine runs follows from
// the model itself (openRecognizer): a pocketsphinx model folder, or a Whisper model file.

#include "worker/TranscriptShaper.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sorvane::worker {

// The loaded model as the application shows it.
struct ModelDescription {
    std::string name;                   // "Whisper base.en", "PocketSphinx en-us"
    std::string engine;                 // "whisper" or "pocketsphinx"
    std::vector<std::string> languages; // two-letter codes
};

class Recognizer {
public:
    virtual ~Recognizer() = default;
    // Starts a new dictation, discarding any unfinished one.
    virtual void begin() = 0;
    // 16 kHz mono samples of the current dictation; moreWaiting: more of its audio already waits behind
    // them (the decoder is behind), so work the next samples may make void can be put off.
    virtual void feed(std::span<const std::int16_t> samples, bool moreWaiting) = 0;
    // Ends the dictation and returns its text.
    virtual ShapedTranscript finish() = 0;
    virtual ModelDescription description() const = 0;
    // Where the last finish() spent its time, as "name=milliseconds" pairs for the worker's timing line.
    virtual std::string finishTimes() const = 0;
};

// Options the application passes at start.
struct RecognizerOptions {
    // The spoken language as a two-letter code, or "auto" to let a multilingual model detect it.
    std::string language = "auto";
    // Decoding threads; 0: as many as the machine has cores.
    int threads = 0;
    // Whisper: at most this many tokens per second of audio (plus a few), so a model that does not end
    // its text by itself stops; 0: no cap.
    double tokensPerSecond = 8;
};

// The engine for a model: a folder with a pocketsphinx model, or a Whisper model file (or a folder
// holding one). Throws std::runtime_error with a reason the user can read.
std::unique_ptr<Recognizer> openRecognizer(const std::filesystem::path& model, const RecognizerOptions& options);

} // namespace sorvane::worker
