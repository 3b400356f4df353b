/*
 * Turns the dictation's 16 kHz samples into text with whisper.cpp. begin() empties the state of
 * the last dictation, feed() appends audio and cuts finished windows off its front, and finish()
 * decodes what remains and joins the texts. audio_, levels_ and pieces_ move together:
 * decodeWindow() takes the same cut from the audio and its levels and adds the window's text to
 * pieces_. An error while feeding is kept in failure_ until finish() throws it. Nothing here
 * locks, so one thread at a time may drive an object.
 */
#include "worker/WhisperRecognizer.h"

#include "worker/TranscriptShaper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <utility>
#include <whisper.h>

namespace sorvane::worker {

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// whisper.cpp and ggml report their model details on standard error; only their errors are of use.
void quietLog(ggml_log_level level, const char* text, void*) {
    if (level == GGML_LOG_LEVEL_ERROR) std::fprintf(stderr, "sorvane-worker: whisper: %s", text);
}

// Each of the four features must be present. The constructor asks before it calls whisper.cpp, so
// an unsuitable processor gives an exception rather than an illegal instruction.
bool processorSupportsEngine() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
           __builtin_cpu_supports("f16c") && __builtin_cpu_supports("bmi2");
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\n");
    // Text of nothing but blanks ends here as an empty string; past this line a last character is
    // sure to be found.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

// A window that heard no speech comes back as an annotation such as "[BLANK_AUDIO]" or "(music)".
bool isAnnotation(const std::string& text) {
    // The whole text must be bracketed groups: "[BLANK_AUDIO]" or "(music) (laughter)" match,
    // "(music) hello" does not and is kept.
    static const std::regex annotation(R"(^(\s*[\[\(][^\]\)]*[\]\)]\s*)+$)");
    return std::regex_match(text, annotation);
}

} // namespace

WhisperRecognizer::WhisperRecognizer(const std::filesystem::path& file, const WhisperModelInfo& info,
                                     const RecognizerOptions& options)
    : options_(options) {
    if (!processorSupportsEngine())
        throw std::runtime_error(
            "this processor lacks the AVX2 and FMA instructions the Whisper engine needs");
    // Set before the model is loaded, so that the loader's details are already held back.
    whisper_log_set(quietLog, nullptr);
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = false;
    context_ = whisper_init_from_file_with_params(file.c_str(), params);
    if (!context_) throw std::runtime_error("whisper.cpp could not load the model");
    // Kept in a member because decode() hands whisper.cpp a pointer into this string.
    language_ = languageFor(options.language, info.englishOnly);

    description_.name = info.displayName();
    description_.engine = "whisper";
    if (info.englishOnly) {
        description_.languages = {"en"};
    } else {
        // Multilingual models know 99 languages, large-v3 100: one language token each after the first 51765.
        const int count = std::min(whisper_model_n_vocab(context_) - 51765 - 1, whisper_lang_max_id() + 1);
        // A vocabulary of 51865 gives 51865 - 51765 - 1 = 99 languages, ids 0 to 98; 51866 gives
        // 100. The library's own highest id bounds the count, so a larger vocabulary asks for no
        // unknown id.
        for (int id = 0; id < count; ++id)
            description_.languages.emplace_back(whisper_lang_str(id));
    }
}

WhisperRecognizer::~WhisperRecognizer() {
    if (context_) whisper_free(context_);
}

// Rounds up to whole 20 ms steps of 320 samples: one second is 50 + 16 = 66 positions, a full
// window of 25 s is 1250 + 16 = 1266.
int WhisperRecognizer::audioContextFor(std::size_t samples) {
    const auto positions = (samples + 319) / 320 + 16;
    return int(std::min<std::size_t>(positions, 1500));
}

int WhisperRecognizer::threadsFor(int cores, double load) {
    const int idle = int(std::lround(double(cores) - load));
    // With 8 cores and a load of 5.6, 2.4 rounds to 2 threads; with no load the 8 are held to 4.
    // The inner clamp keeps the upper bound at 1 or more, which the outer one needs even for a
    // core count of 0.
    return std::clamp(idle, 1, std::clamp(cores, 1, 4));
}

int WhisperRecognizer::usableCores() {
    int cores = int(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask replaces the hardware count, which may be 0 when unknown; if the call
    // fails, that count stays.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    std::ifstream limit("/sys/fs/cgroup/cpu.max"); // "quota period", or "max period" for none
    std::string quota;
    double period = 0;
    if (limit >> quota >> period && quota != "max" && period > 0) {
        char* end = nullptr;
        const double q = std::strtod(quota.c_str(), &end);
        // A part of a core counts as a whole one: a quota of 150000 in a period of 100000 gives 2.
        // The quota can only lower the count.
        if (end != quota.c_str() && q > 0) cores = std::min(cores, int(std::ceil(q / period)));
    }
    return std::max(cores, 1);
}

int WhisperRecognizer::tokenCapFor(std::size_t samples, double tokensPerSecond) {
    if (tokensPerSecond <= 0) return 0;
    // Five seconds at 10 tokens per second give 50 + 8 = 58; the fixed 8 leaves very short audio
    // some room.
    return int(std::ceil(double(samples) / sampleRate * tokensPerSecond)) + 8;
}

std::string WhisperRecognizer::languageFor(const std::string& requested, bool englishOnly) {
    if (englishOnly) return "en";
    // An unknown code falls back to detection instead of failing the load; "auto" is no language
    // code itself and comes out unchanged.
    if (requested.empty() || whisper_lang_id(requested.c_str()) < 0) return "auto";
    return requested;
}

std::size_t WhisperRecognizer::cutPoint(std::span<const float> audio) {
    const std::size_t frame = sampleRate / 100;
    const std::size_t end = std::min(audio.size(), windowSamples);
    // For a full window of 400000 samples the search starts at 320000, so such a cut removes at
    // least 20 s.
    const std::size_t from = end > cutSearchSamples ? end - cutSearchSamples : 0;
    std::size_t best = end;
    double quietest = INFINITY;
    for (std::size_t at = from; at + frame <= end; at += frame) {
        double energy = 0;
        for (std::size_t i = at; i < at + frame; ++i)
            energy += double(audio[i]) * audio[i];
        // Strictly less, so among equally quiet frames the earliest wins.
        if (energy < quietest) {
            quietest = energy;
            best = at;
        }
    }
    // Audio of five seconds or less is searched from 0, and a cut there would be an empty window;
    // the whole length is returned instead.
    return best > 0 ? best : end;
}

std::optional<std::size_t> WhisperRecognizer::pauseCut(std::span<const float> audio) {
    // Measures the audio afresh. feed() keeps its levels between calls and goes to
    // pauseCutInLevels() directly.
    FrameLevels levels;
    levels.update(audio);
    return pauseCutInLevels(levels.levels());
}

std::optional<std::size_t> WhisperRecognizer::pauseCutInLevels(std::span<const float> level) {
    constexpr std::size_t frame = FrameLevels::frameSamples;
    const std::size_t measured = pauseWindowSamples / frame;
    if (level.size() < measured) return std::nullopt;
    const std::size_t frames = level.size();
    // The loudness is that of the first pauseWindowSamples, so that later audio does not move the cut.
    std::vector<float> first(level.begin(), level.begin() + std::ptrdiff_t(measured));
    // Of 800 frames this is position 720, the value that a full sort would put there. nth_element
    // reorders what it works on, hence the copy.
    const auto loud = first.begin() + std::ptrdiff_t(measured * 9 / 10);
    std::nth_element(first.begin(), loud, first.end());
    const float quiet = *loud - pauseBelowLoudDb;
    // A pause is cut a little way in, where it is once it counts as one: later frames do not move it. The
    // last pause before the window's full length, else the first one after.
    std::optional<std::size_t> before;
    std::size_t run = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        // Audio past the measured part has begun, so the last pause inside it is final and a later
        // one cannot replace it.
        if (f == measured && before) return before;
        run = level[f] < quiet ? run + 1 : 0;
        // True once per pause, at its 30th quiet frame; however long the pause goes on, it yields
        // one cut.
        if (run != pauseFrames) continue;
        // A pause from frame 500 reaches its 30th frame at f = 529 and is cut at frame 515, 15
        // frames in.
        const std::size_t cut = (f + 1 - pauseFrames / 2) * frame;
        if (f >= measured) return cut;
        // A pause too early for the shortest window is passed over, and the search goes on.
        if (cut >= shortestWindowSamples) before = cut;
    }
    // When the levels end exactly at the measured length, the check at the top of the loop is not
    // reached and the answer is given here.
    return before;
}

// Also clears what a finish() that threw in its last decode left in pieces_.
void WhisperRecognizer::begin() {
    failure_.clear();
    audio_.clear();
    levels_.clear();
    pieces_.clear();
    windowsMs_ = 0;
    lastMs_ = 0;
}

void WhisperRecognizer::feed(std::span<const std::int16_t> samples, bool /*moreWaiting*/) {
    for (const std::int16_t s : samples)
        audio_.push_back(float(s) / 32768.0f);
    // Full windows go first, so less than 25 s is left when the pauses are looked for.
    while (audio_.size() >= windowSamples)
        decodeWindow(cutPoint(audio_));
    // Only the frames completed by this audio are measured: looking for a pause after every piece of
    // audio costs the frames' count, not a pass over every sample held.
    levels_.update(audio_);
    // One call may bring several pauses. Each cut is above zero, so the audio shrinks with every
    // pass and the loop ends.
    while (const auto cut = pauseCutInLevels(levels_.levels())) {
        decodeWindow(*cut);
        levels_.update(audio_);
    }
}

void WhisperRecognizer::decodeWindow(std::size_t cut) {
    const auto started = Clock::now();
    try {
        // After a failure the later windows are no longer decoded, but their audio is still
        // removed below; otherwise the loops in feed() would not end.
        if (failure_.empty()) pieces_.push_back(decode(std::span<const float>(audio_.data(), cut)));
    } catch (const std::exception& e) {
        // Kept rather than thrown on: the worker's decoding loop calls feed() outside a try block,
        // where an exception would end the process.
        failure_ = e.what();
    }
    audio_.erase(audio_.begin(), audio_.begin() + std::ptrdiff_t(cut));
    // Cuts fall on frame starts (both rules count in whole frames), so the remaining levels still hold.
    levels_.drop(cut);
    windowsMs_ += msSince(started);
}

std::string WhisperRecognizer::decode(std::span<const float> audio) {
    std::vector<float> padded;
    if (audio.size() < minimumSamples) {
        padded.assign(audio.begin(), audio.end());
        padded.resize(minimumSamples, 0.0f);
        // The span now points into padded, which is declared outside this block so that it lives
        // until whisper_full() is done.
        audio = padded;
    }
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    double load = 0;
    if (options_.threads > 0)
        params.n_threads = options_.threads;
    else
        params.n_threads = threadsFor(usableCores(), getloadavg(&load, 1) == 1 ? load : 0);
    // Each window is decoded without the text of the one before as a prompt.
    params.no_context = true;
    params.no_timestamps = true;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.print_special = false;
    // With no step to raise the temperature by, a poor result is not decoded again at a higher
    // one.
    params.temperature_inc = 0.0f;
    params.language = language_.c_str();
    params.audio_ctx = audioContextFor(audio.size());
    params.max_tokens = tokenCapFor(audio.size(), options_.tokensPerSecond);
    if (whisper_full(context_, params, audio.data(), int(audio.size())) != 0)
        throw std::runtime_error("whisper.cpp could not decode the audio");
    std::string text;
    for (int i = 0; i < whisper_full_n_segments(context_); ++i)
        text += whisper_full_get_segment_text(context_, i);
    text = trimmed(std::move(text));
    return isAnnotation(text) ? std::string() : text;
}

ShapedTranscript WhisperRecognizer::finish() {
    const auto started = Clock::now();
    // Taken out first, so the object holds no old audio even if the decoding below throws.
    std::vector<float> rest = std::move(audio_);
    audio_.clear();
    levels_.clear();
    if (!failure_.empty()) {
        pieces_.clear();
        // The exchange empties failure_ as it is thrown, so one failure is reported once.
        throw std::runtime_error(std::exchange(failure_, {}));
    }
    if (!rest.empty()) pieces_.push_back(decode(rest));
    ShapedTranscript out;
    for (const auto& piece : pieces_) {
        // Windows without speech gave empty text; skipping them avoids double spaces.
        if (piece.empty()) continue;
        if (!out.text.empty()) {
            const char last = out.text.back();
            out.text += ' ';
            // The windows were heard separately: a sentence end between two of them may be undone.
            if (last == '.') out.softBreaks.push_back(TranscriptShaper::utf16Length(out.text));
        }
        out.text += piece;
    }
    pieces_.clear();
    lastMs_ = msSince(started);
    return out;
}

std::string WhisperRecognizer::finishTimes() const {
    char line[96];
    std::snprintf(line, sizeof line, "windows-while-speaking=%.1f last-window=%.1f", windowsMs_, lastMs_);
    return line;
}

} // namespace sorvane::worker
