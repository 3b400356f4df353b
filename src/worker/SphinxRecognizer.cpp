#include "worker/SphinxRecognizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <pocketsphinx.h>
#include <ps_search.h>
#include <stdexcept>

namespace sorvane::worker {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t samplesPerFrame = 160; // 10 ms at 16 kHz
constexpr int histogramBins = 240;           // 0 to 120 dB in half-decibel steps

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool isAcousticModel(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "mdef", ec) && fs::is_regular_file(dir / "means", ec) &&
           fs::is_regular_file(dir / "variances", ec);
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::optional<ModelFiles> ModelFiles::find(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    ModelFiles files;
    auto scan = [&](const fs::path& dir) {
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            const auto name = entry.path().filename().string();
            if (entry.is_directory(ec)) {
                if (files.acousticModel.empty() && isAcousticModel(entry.path()))
                    files.acousticModel = entry.path();
            } else if (entry.is_regular_file(ec)) {
                // The phonetic language model shipped beside the word model is not for dictation.
                const bool lm = (endsWith(name, ".lm.bin") || endsWith(name, ".lm") ||
                                 endsWith(name, ".dmp") || endsWith(name, ".DMP")) &&
                                name.find("-phone") == std::string::npos;
                if (lm && files.languageModel.empty()) files.languageModel = entry.path();
                if (endsWith(name, ".dict") && files.dictionary.empty()) files.dictionary = entry.path();
            }
        }
    };
    if (isAcousticModel(folder)) files.acousticModel = folder;
    scan(folder);
    if (files.languageModel.empty() || files.dictionary.empty()) {
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_directory(ec)) scan(entry.path());
    }
    if (files.acousticModel.empty() || files.languageModel.empty() || files.dictionary.empty())
        return std::nullopt;
    return files;
}

SphinxRecognizer::SphinxRecognizer(const ModelFiles& files) {
    // Decoding settings: the tree search with a phone look-ahead and a best-path pass over the lattice.
    // The flat second pass is off: it runs only when the dictation ends and would cost about 70 ms per
    // second of speech, where the best-path pass costs a few milliseconds.
    const std::string hmm = files.acousticModel.string();
    const std::string lm = files.languageModel.string();
    const std::string dict = files.dictionary.string();
    const char* argv[] = {"-hmm",       hmm.c_str(), "-lm",        lm.c_str(), "-dict",
                          dict.c_str(), "-logfn",    "/dev/null",  "-fwdflat", "no",
                          "-bestpath",  "yes",       "-pl_window", "10",       "-remove_silence",
                          "no"};
    cmd_ln_t* config = cmd_ln_parse_r(nullptr, ps_args(), static_cast<int>(std::size(argv)),
                                      const_cast<char**>(argv), FALSE);
    if (!config) throw std::runtime_error("the speech model settings were refused");
    decoder_ = ps_init(config);
    cmd_ln_free_r(config);
    if (!decoder_) throw std::runtime_error("the speech model could not be loaded");
    // The language model of the one search loaded (ps_get_search would leak its hash iterator).
    ps_search_iter_t* search = ps_search_iter(decoder_);
    for (; search && !languageModel_; search = ps_search_iter_next(search))
        languageModel_ = ps_get_lm(decoder_, ps_search_iter_val(search));
    if (search) ps_search_iter_free(search);
    cepstralMean_ = std::make_unique<CepstralMean>(decoder_);
    // The acoustic model's folder names the language and accent ("en-us").
    description_ = {"PocketSphinx " + files.acousticModel.filename().string(), "pocketsphinx", {"en"}};
}

std::string SphinxRecognizer::finishTimes() const {
    char line[160];
    std::snprintf(line, sizeof line, "last-frames=%.1f best-path=%.1f shaping=%.1f", finishTimes_.lastFrames,
                  finishTimes_.bestPath, finishTimes_.shaping);
    return line;
}

std::string SphinxRecognizer::heardSoFar() const {
    if (!inUtterance_) return {};
    const char* hypothesis = ps_get_hyp(decoder_, nullptr);
    return hypothesis ? hypothesis : "";
}

SphinxRecognizer::~SphinxRecognizer() {
    if (decoder_) ps_free(decoder_);
}

void SphinxRecognizer::begin() {
    if (inUtterance_) ps_end_utt(decoder_);
    levels_.clear();
    partial_.clear();
    held_.clear();
    heldDecoded_ = false;
    unsettled_.clear();
    heldFrom_ = 0;
    frameOffset_ = 0;
    words_.clear();
    samplesFed_ = 0;
    histogram_.assign(histogramBins, 0);
    heardFrames_ = 0;
    speechFrames_ = 0;
    trailingQuiet_ = 0;
    // Segment frames count from the start of the stream across utterances, so each dictation is a
    // new stream: its pieces then share one time line that starts at its first sample.
    ps_start_stream(decoder_);
    cepstralMean_->begin();
    inUtterance_ = ps_start_utt(decoder_) >= 0;
}

bool SphinxRecognizer::quiet(float level) const {
    // The rule of TranscriptShaper::quietRuns, over the levels seen so far.
    if (level < TranscriptShaper::digitalSilenceDb) return true;
    const auto total = static_cast<double>(heardFrames_);
    if (total < 50) return false;
    auto percentile = [&](double p) {
        double seen = 0;
        for (std::size_t bin = 0; bin < histogram_.size(); ++bin) {
            seen += histogram_[bin];
            if (seen > p * (total - 1)) return static_cast<float>(bin) / 2.0f;
        }
        return static_cast<float>(histogram_.size()) / 2.0f;
    };
    const auto threshold = TranscriptShaper::quietThreshold(percentile(0.05), percentile(0.90));
    return threshold && level < *threshold;
}

void SphinxRecognizer::endUtterance(FinishTimes* times) {
    const auto started = Clock::now();
    ps_end_utt(decoder_);
    const auto ended = Clock::now();
    for (ps_seg_t* seg = ps_seg_iter(decoder_); seg; seg = ps_seg_next(seg)) {
        const char* raw = ps_seg_word(seg);
        if (!raw) continue;
        auto word = TranscriptShaper::cleanWord(raw);
        if (word.empty()) continue;
        int start = 0;
        int end = 0;
        ps_seg_frames(seg, &start, &end);
        words_.push_back({std::move(word), start + frameOffset_, end + frameOffset_});
    }
    inUtterance_ = false;
    if (times) {
        times->lastFrames = millisecondsBetween(started, ended);
        times->bestPath = millisecondsBetween(ended, Clock::now());
    }
}

void SphinxRecognizer::levelOf(std::span<const std::int16_t> samples) {
    auto frameLevel = [](const std::int16_t* p, std::size_t n) {
        double energy = 0;
        for (std::size_t i = 0; i < n; ++i)
            energy += double(p[i]) * double(p[i]);
        return static_cast<float>(10.0 * std::log10(energy / double(n) + 1.0));
    };
    std::size_t i = 0;
    if (!partial_.empty()) {
        const std::size_t need = samplesPerFrame - partial_.size();
        const std::size_t take = std::min(need, samples.size());
        partial_.insert(partial_.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(take));
        i = take;
        if (partial_.size() < samplesPerFrame) return;
        levels_.push_back(frameLevel(partial_.data(), samplesPerFrame));
        partial_.clear();
    }
    for (; i + samplesPerFrame <= samples.size(); i += samplesPerFrame)
        levels_.push_back(frameLevel(samples.data() + i, samplesPerFrame));
    partial_.assign(samples.begin() + static_cast<std::ptrdiff_t>(i), samples.end());
}

void SphinxRecognizer::feed(std::span<const std::int16_t> samples, bool moreWaiting) {
    if (!inUtterance_ || samples.empty()) return;
    const std::size_t before = levels_.size();
    levelOf(samples);
    for (std::size_t f = before; f < levels_.size(); ++f) {
        if (levels_[f] >= TranscriptShaper::digitalSilenceDb) {
            const auto bin = std::clamp(static_cast<int>(levels_[f] * 2.0f), 0, histogramBins - 1);
            ++histogram_[static_cast<std::size_t>(bin)];
            ++heardFrames_;
        }
        if (quiet(levels_[f])) {
            ++trailingQuiet_;
        } else {
            trailingQuiet_ = 0;
            ++speechFrames_;
        }
    }
    samplesFed_ += samples.size();
    // This dictation's own cepstral mean, up to and including these samples, before they are decoded.
    const bool wasSettled = cepstralMean_->settled();
    cepstralMean_->add(samples, levels_);
    if (wasSettled) {
        ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, FALSE);
    } else {
        // Until the mean settles the piece's audio is kept, and decoded at once with the mean as far as it
        // goes, so that a dictation too short for it to settle is decoded by the stop; once it settles,
        // the piece is decoded again from its start with the settled mean. While more audio waits, the
        // decoding is put off: that audio may settle the mean and make it void.
        const std::size_t from = held_.size();
        held_.insert(held_.end(), samples.begin(), samples.end());
        if (cepstralMean_->settled()) {
            decodeWithSettledMean();
        } else {
            unsettled_.push_back({from, samples.size(), cepstralMean_->current()});
            if (!moreWaiting) decodeUnsettled();
        }
    }
    // A long pause after speech ends this piece: decode it now and start the next one afresh.
    if (trailingQuiet_ >= splitQuietFrames && speechFrames_ >= 10) {
        decodeUnsettled();
        endUtterance();
        speechFrames_ = 0;
        held_.clear();
        heldDecoded_ = false;
        heldFrom_ = samplesFed_;
        inUtterance_ = ps_start_utt(decoder_) >= 0;
    }
}

void SphinxRecognizer::scoreSentenceStarts() {
    if (!languageModel_ || words_.empty()) return;
    logmath_t* logMath = ps_get_logmath(decoder_);
    const std::int32_t unknown = ngram_unknown_wid(languageModel_);
    auto known = [&](const std::string& word) { return ngram_wid(languageModel_, word.c_str()) != unknown; };
    // ln P(word | before previous); the history runs backwards and ends with a null.
    auto logProb = [&](const std::string& word, const std::string& previous, const char* before) {
        return logmath_log_to_ln(
            logMath, ngram_probv(languageModel_, word.c_str(), previous.c_str(), before, nullptr));
    };
    const std::string start = "<s>", end = "</s>";
    for (std::size_t k = 1; k < words_.size(); ++k) {
        const std::string& a = k >= 2 ? words_[k - 2].text : start;
        const std::string& b = words_[k - 1].text;
        const std::string& c = words_[k].text;
        const std::string& d = k + 1 < words_.size() ? words_[k + 1].text : end;
        if (!known(a) || !known(b) || !known(c) || !known(d)) continue; // no opinion on words it lacks
        const double newSentence =
            logProb(end, b, a.c_str()) + logProb(c, start, nullptr) + logProb(d, c, start.c_str());
        const double goingOn = logProb(c, b, a.c_str()) + logProb(d, c, b.c_str());
        words_[k].sentenceStart = newSentence - goingOn;
    }
}

void SphinxRecognizer::decodeWithSettledMean() {
    // What of the piece was decoded while the mean was still moving is dropped, and the piece decoded
    // again from its start with the settled mean. A new stream restarts the engine's frame count: the
    // piece's words are placed on the dictation's time line by its first frame.
    if (heldDecoded_) {
        ps_end_utt(decoder_);
        ps_start_stream(decoder_);
        frameOffset_ = static_cast<int>(heldFrom_ / samplesPerFrame);
        cepstralMean_->apply();
        inUtterance_ = ps_start_utt(decoder_) >= 0;
    }
    if (inUtterance_) ps_process_raw(decoder_, held_.data(), held_.size(), FALSE, FALSE);
    held_.clear();
    heldDecoded_ = false;
    unsettled_.clear();
}

void SphinxRecognizer::decodeUnsettled() {
    if (unsettled_.empty()) return;
    for (const auto& part : unsettled_) {
        cepstralMean_->apply(part.mean);
        ps_process_raw(decoder_, held_.data() + part.from, part.count, FALSE, FALSE);
    }
    unsettled_.clear();
    heldDecoded_ = true;
    cepstralMean_->apply();
}

ShapedTranscript SphinxRecognizer::finish(const PauseRule& rule) {
    finishTimes_ = {};
    if (inUtterance_) {
        decodeUnsettled();
        endUtterance(&finishTimes_);
    }
    const auto shaping = Clock::now();
    scoreSentenceStarts();
    const auto quiet =
        TranscriptShaper::quietRuns(levels_, std::min(rule.minSentenceFrames, rule.commaFrames));
    auto shaped = TranscriptShaper::shape(words_, quiet, rule);
    TranscriptShaper::endSentence(shaped);
    words_.clear();
    finishTimes_.shaping = millisecondsBetween(shaping, Clock::now());
    return shaped;
}

} // namespace sorvane::worker
