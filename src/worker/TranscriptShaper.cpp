/*
 * Frame levels become quiet runs, quiet runs become one pause per word, and the pauses decide
 * between a new sentence, a comma or nothing. The shaping step first assigns the runs to word
 * boundaries, then scores those boundaries; both results are indexed like the words. Runs and
 * words must therefore count frames from the same start. No state is kept between calls, and the
 * shaped text leaves its last sentence open until endSentence closes it.
 */
#include "worker/TranscriptShaper.h"

#include "worker/NumberWords.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace sorvane::worker {

namespace {

// Takes a copy because nth_element reorders the values. The rank is rounded down without
// interpolation: 100 values at 0.05 give index 4, the fifth smallest. p must lie between 0 and 1.
float percentile(std::vector<float> values, double p) {
    if (values.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

std::string fixPronoun(const std::string& w) {
    if (w == "i") return "I";
    if (w.size() > 2 && w[0] == 'i' && w[1] == '\'') return "I" + w.substr(1); // i'm, i'll, i've, i'd
    return w;
}

} // namespace

std::optional<float> TranscriptShaper::quietThreshold(float floorDb, float speechDb) {
    if (speechDb - floorDb < 12.0f) return std::nullopt;
    // A floor of 30 dB and speech at 60 dB put the threshold at 39 dB.
    return floorDb + 0.30f * (speechDb - floorDb);
}

std::vector<QuietRun> TranscriptShaper::quietRuns(const std::vector<float>& levels, int minFrames) {
    std::vector<QuietRun> runs;
    std::vector<float> heard;
    // Digital silence is left out of the percentiles only. The loop below still visits those
    // frames, and since the floor is then at least digitalSilenceDb, they fall under the threshold
    // and count as quiet.
    std::copy_if(levels.begin(), levels.end(), std::back_inserter(heard),
                 [](float level) { return level >= digitalSilenceDb; });
    if (heard.empty()) return runs;
    // Too little dynamic range to tell speech from pauses: report no pauses rather than guessing.
    const auto threshold = quietThreshold(percentile(heard, 0.05), percentile(heard, 0.90));
    if (!threshold) return runs;
    int start = -1;
    const int n = static_cast<int>(levels.size());
    // The extra step at i == n is never quiet, which closes a run that reaches the last frame.
    for (int i = 0; i <= n; ++i) {
        const bool quiet = i < n && levels[static_cast<std::size_t>(i)] < *threshold;
        if (quiet && start < 0) start = i;
        if (!quiet && start >= 0) {
            if (i - start >= minFrames) runs.push_back({start, i});
            start = -1;
        }
    }
    return runs;
}

std::string TranscriptShaper::cleanWord(const std::string& raw) {
    if (raw.empty() || raw[0] == '<' || raw[0] == '[' || raw[0] == '+') return {};
    auto w = raw;
    const auto paren = w.find('(');
    // The check for paren > 0 keeps a token that starts with a parenthesis from being erased to
    // nothing.
    if (paren != std::string::npos && paren > 0 && w.back() == ')') w.erase(paren);
    return w;
}

std::int64_t TranscriptShaper::utf16Length(const std::string& utf8) {
    std::int64_t units = 0;
    for (const unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue; // continuation byte
        units += c >= 0xF0 ? 2 : 1;       // four-byte sequences become surrogate pairs
    }
    return units;
}

std::vector<int> TranscriptShaper::pausesBetween(const std::vector<TimedWord>& words,
                                                 const std::vector<QuietRun>& quiet) {
    std::vector<int> pause(words.size(), 0);
    if (words.empty()) return pause;
    for (const auto& run : quiet) {
        const double middle = (run.startFrame + run.endFrame) / 2.0;
        if (middle <= words.front().startFrame || middle >= words.back().endFrame) continue;
        // Index 0 stands for "no boundary yet", as boundaries start at word 1; with a single word
        // it stays 0 and the run is dropped.
        std::size_t best = 0;
        double bestDistance = 0;
        for (std::size_t k = 1; k < words.size(); ++k) {
            const double boundary = (words[k - 1].endFrame + words[k].startFrame) / 2.0;
            const double distance = std::abs(boundary - middle);
            // A run of frames 40 to 60 has its middle at 50; a boundary between words ending at 45
            // and starting at 46 lies at 45.5, so 4.5 away. On a tie the earlier boundary wins.
            if (best == 0 || distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        // Several runs can land on one boundary; the longest counts, not their sum.
        if (best > 0) pause[best] = std::max(pause[best], run.length());
    }
    return pause;
}

std::vector<bool> TranscriptShaper::sentenceBreaks(const std::vector<TimedWord>& words,
                                                   const std::vector<int>& pauses, const PauseRule& rule) {
    std::vector<bool> breaks(words.size(), false);
    // With the default rule and a single pause of 30 frames, the mean is (10 + 30) / 2 = 20. The
    // pause then scores 1.5 * ln 3 + 2 * ln 1.5, about 2.46, so the sentence ends unless
    // sentenceStart is below about -3.96.
    double sum = rule.referencePause;
    int count = 1;
    for (std::size_t k = 1; k < pauses.size(); ++k) {
        if (pauses[k] < rule.minSentenceFrames) continue;
        sum += pauses[k];
        ++count;
    }
    const double speakerPause = sum / count;
    for (std::size_t k = 1; k < words.size() && k < pauses.size(); ++k) {
        if (pauses[k] < rule.minSentenceFrames) continue;
        const double pause = pauses[k];
        const double score = words[k].sentenceStart +
                             rule.pauseWeight * std::log(pause / rule.referencePause) +
                             rule.speakerWeight * std::log(pause / speakerPause);
        breaks[k] = score >= rule.minScore;
    }
    return breaks;
}

ShapedTranscript TranscriptShaper::shape(const std::vector<TimedWord>& words,
                                         const std::vector<QuietRun>& quiet, const PauseRule& rule) {
    ShapedTranscript out;
    if (words.empty()) return out;
    const auto pause = pausesBetween(words, quiet);
    const auto breaks = sentenceBreaks(words, pause, rule);

    // Sentences split where the rule finds their ends; commas at other long pauses.
    std::vector<std::vector<std::string>> pieces(1);
    for (std::size_t k = 0; k < words.size(); ++k) {
        // breaks[0] is false, so the first word goes into the piece that already exists and no
        // piece stays empty.
        if (breaks[k]) {
            pieces.emplace_back();
        } else if (k > 0 && pause[k] >= rule.commaFrames && !pieces.back().empty()) {
            // The comma is attached to the word as a marker; the second loop takes it off again to
            // find the ends of the groups.
            pieces.back().back() += ",";
        }
        pieces.back().push_back(words[k].text);
    }

    for (auto& piece : pieces) {
        // Numbers are read across commas only when no comma splits them, so convert per comma group.
        std::vector<std::string> shaped;
        std::vector<std::string> group;
        auto flush = [&](bool comma) {
            auto digits = NumberWords::toDigits(group);
            for (auto& w : digits)
                shaped.push_back(fixPronoun(w));
            // The comma goes on after the conversion, so toDigits sees bare words and the comma
            // follows whatever the group's last word became.
            if (comma && !shaped.empty()) shaped.back() += ",";
            group.clear();
        };
        for (auto& w : piece) {
            if (!w.empty() && w.back() == ',') {
                group.push_back(w.substr(0, w.size() - 1));
                flush(true);
            } else {
                group.push_back(w);
            }
        }
        flush(false);
        if (shaped.empty()) continue;
        std::string sentence;
        for (const auto& w : shaped) {
            if (!sentence.empty()) sentence += ' ';
            sentence += w;
        }
        if (!sentence.empty() && sentence.back() == ',') sentence.pop_back();
        // The cast matters: toupper is undefined for negative char values, which bytes of
        // non-ASCII letters can be.
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        if (!out.text.empty()) {
            out.text += ". ";
            // Measured after the separator is appended, so the offset points at the next
            // sentence's first character: "Yes. " gives 5.
            out.softBreaks.push_back(utf16Length(out.text));
        }
        out.text += sentence;
    }
    return out;
}

// Trailing spaces and commas go first, so "soon, " becomes "soon."; a text made only of those ends
// up empty and gets no full stop.
void TranscriptShaper::endSentence(ShapedTranscript& transcript) {
    std::string& text = transcript.text;
    while (!text.empty() && (text.back() == ' ' || text.back() == ','))
        text.pop_back();
    if (!text.empty() && text.back() != '.' && text.back() != '?' && text.back() != '!') text += '.';
}

} // namespace sorvane::worker
