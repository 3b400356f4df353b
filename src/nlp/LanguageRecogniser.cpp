/*
 * Scores a text against eight languages and turns the scores into probabilities. The constructor
 * loads word ranks and trigram counts and works them into log-probability tables, which the
 * scoring methods only read. The run method splits the text, folds each word, adds up the word
 * scores per language, adds the CLD2 bonus if asked, and normalises. Every score array is indexed
 * by a language's position in text::candidateLanguages, so that order ties the tables, the data
 * files and the results together.
 */
#include "nlp/LanguageRecogniser.h"

#include "nlp/Text.h"
#include "text/NaturalLanguage.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <public/compact_lang_det.h>
#include <public/encodings.h>
#include <sstream>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unordered_set>

namespace sorvane::nlp {

namespace {

// Share of running text the frequent-word tables stand for; the rest is left to the character model.
constexpr double frequentMass = 0.45;
// Interpolation weights of the trigram, bigram and unigram character estimates.
constexpr double w3 = 0.70, w2 = 0.22, w1 = 0.07, w0 = 0.01;
// Divides w0 evenly over this many characters, so even an unseen character keeps a probability of
// 0.01 / 60 and no logarithm becomes infinite.
constexpr double alphabet = 60.0;
// Bonus (in nats) for CLD2's languages, scaled by their percentage; more when CLD2 says reliable.
constexpr double cld2Weight = 1.5;
constexpr double cld2ReliableWeight = 3.0;
// Words are not independent: dividing the summed log-likelihood by this temperature turns the naive
// product into a calibrated posterior (fitted on dictation-like sentences, see tests/nlp/data).
constexpr double temperature = 2.2;

// Two start marks stand before a word and one end mark after it, so the trigrams also capture how
// words begin and end. They are compared with the data file's trigrams as ordinary characters.
constexpr char32_t startMark = U'^';
constexpr char32_t endMark = U'$';

// Packs three code points into 21 bits each, which is lossless because the highest, 0x10FFFF, fits
// in 21 bits. Shorter contexts fill the leading places with 0.
std::uint64_t key(char32_t a, char32_t b, char32_t c) {
    return (std::uint64_t(a) << 42) | (std::uint64_t(b) << 21) | std::uint64_t(c);
}

std::u32string toU32(const icu::UnicodeString& s) {
    std::u32string out;
    for (std::int32_t i = 0; i < s.length();) {
        const UChar32 c = s.char32At(i);
        out.push_back(static_cast<char32_t>(c));
        // A character outside the BMP takes two UTF-16 units, so the index moves by the
        // character's own length.
        i += U16_LENGTH(c);
    }
    return out;
}

std::string u32ToUtf8(const std::u32string& s) {
    icu::UnicodeString u;
    for (char32_t c : s)
        u.append(static_cast<UChar32>(c));
    return text::Utf8::encode(u);
}

// Computes log(e^a + e^b) without leaving the log domain; two values of -1 give -1 + ln 2, about
// -0.31. Putting the larger value first keeps the exponential at 1 or below, and the infinity test
// avoids subtracting infinity from itself when both are -INFINITY.
double logAdd(double a, double b) {
    if (a < b) std::swap(a, b);
    if (b == -INFINITY) return a;
    return a + std::log1p(std::exp(b - a));
}

} // namespace

int LanguageRecogniser::indexOf(const std::string& code) {
    for (int i = 0; i < languageCount; ++i)
        if (code == text::candidateLanguages[i]) return i;
    return -1;
}

LanguageRecogniser::LanguageRecogniser(const std::string& dataDir) {
    // Frequent words: ranked, Zipf-weighted, normalised to frequentMass per language.
    for (int lang = 0; lang < languageCount; ++lang) {
        const std::string path = dataDir + "/freq/" + text::candidateLanguages[lang] + ".txt";
        std::ifstream in(path);
        if (!in) throw LoadError("cannot read " + path);
        std::vector<std::string> ranked;
        std::unordered_set<std::string> seen;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string w;
            while (words >> w) {
                w = foldWordUtf8(text::Utf8::decode(w));
                // A repeated word keeps its first, better rank and does not use up another one.
                if (seen.insert(w).second) ranked.push_back(w);
            }
        }
        // The word at rank r gets a share proportional to 1/r. With three words the sum is 1.833,
        // so they get about 0.245, 0.123 and 0.082, together 0.45.
        double harmonic = 0;
        for (std::size_t r = 0; r < ranked.size(); ++r)
            harmonic += 1.0 / double(r + 1);
        for (std::size_t r = 0; r < ranked.size(); ++r) {
            auto [it, inserted] = frequent_.try_emplace(ranked[r]);
            // A language that does not list the word keeps -INFINITY, and logAdd then leaves it
            // with the character score alone.
            if (inserted) it->second.logp.fill(-INFINITY);
            it->second.logp[lang] = float(std::log(frequentMass / (harmonic * double(r + 1))));
        }
    }

    // Character trigram counts → interpolated conditional probabilities.
    const std::string path = dataDir + "/chargrams.tsv";
    std::ifstream in(path);
    if (!in) throw LoadError("cannot read " + path);
    // c3, c2 and c1 count a character with two, one and no characters before it; c2ctx and c1ctx
    // count those preceding characters as contexts. All are summed from the same trigram lines, so
    // each numerator matches its denominator.
    std::array<std::unordered_map<std::uint64_t, double>, languageCount> c3, c2ctx, c2, c1ctx;
    std::array<std::unordered_map<char32_t, double>, languageCount> c1;
    std::array<double, languageCount> total{};
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto t1 = line.find('\t');
        const auto t2 = line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos) continue;
        const int lang = indexOf(line.substr(0, t1));
        std::u32string g;
        // The middle field is decoded to code points, so the length test below counts characters
        // and not bytes.
        for (std::int32_t k = std::int32_t(t1 + 1); k < std::int32_t(t2);) {
            UChar32 c;
            U8_NEXT(line.data(), k, std::int32_t(t2), c);
            g.push_back(char32_t(c));
        }
        if (lang < 0 || g.size() != 3) continue;
        const double n = std::strtod(line.c_str() + t2 + 1, nullptr);
        c3[lang][key(g[0], g[1], g[2])] += n;
        c2ctx[lang][key(0, g[0], g[1])] += n;
        c2[lang][key(0, g[1], g[2])] += n;
        c1ctx[lang][key(0, 0, g[1])] += n;
        c1[lang][g[2]] += n;
        total[lang] += n;
    }
    // p1 divides by this total, so a language without counts must stop the load.
    for (int lang = 0; lang < languageCount; ++lang)
        if (total[lang] <= 0) throw LoadError(path + " has no counts for " + text::candidateLanguages[lang]);

    // These three lambdas return 0 for anything unseen; the uniform share added below keeps the
    // logarithms finite.
    auto p1 = [&](int lang, char32_t c) {
        auto it = c1[lang].find(c);
        return (it == c1[lang].end() ? 0.0 : it->second / total[lang]);
    };
    auto p2 = [&](int lang, char32_t b, char32_t c) {
        auto ctx = c1ctx[lang].find(key(0, 0, b));
        if (ctx == c1ctx[lang].end()) return 0.0;
        auto it = c2[lang].find(key(0, b, c));
        return it == c2[lang].end() ? 0.0 : it->second / ctx->second;
    };
    auto p3 = [&](int lang, char32_t a, char32_t b, char32_t c) {
        auto ctx = c2ctx[lang].find(key(0, a, b));
        if (ctx == c2ctx[lang].end()) return 0.0;
        auto it = c3[lang].find(key(a, b, c));
        return it == c3[lang].end() ? 0.0 : it->second / ctx->second;
    };
    const double uniform = w0 / alphabet;
    for (int lang = 0; lang < languageCount; ++lang)
        floor_[lang] = float(std::log(uniform));
    // Every trigram, bigram and character any language has seen gets an entry for all eight.
    for (int lang = 0; lang < languageCount; ++lang) {
        for (const auto& entry : c3[lang]) {
            const std::uint64_t k = entry.first;
            // Undoes key(): 21 bits for each character, the first one at the top.
            const char32_t a = char32_t(k >> 42), b = char32_t((k >> 21) & 0x1FFFFF),
                           c = char32_t(k & 0x1FFFFF);
            // The entry is filled for all languages at its first sighting, so later languages with
            // the same trigram skip the work.
            if (auto [it, inserted] = trigrams_.try_emplace(k); inserted) {
                for (int m = 0; m < languageCount; ++m)
                    it->second.logp[m] =
                        float(std::log(w3 * p3(m, a, b, c) + w2 * p2(m, b, c) + w1 * p1(m, c) + uniform));
            }
            if (auto [it, inserted] = bigrams_.try_emplace(key(0, b, c)); inserted) {
                // Without trigram evidence its weight moves to the bigram (0.70 + 0.22 = 0.92),
                // and below that to the single character (0.99), so the weights still add up to 1
                // with w0.
                for (int m = 0; m < languageCount; ++m)
                    it->second.logp[m] = float(std::log((w3 + w2) * p2(m, b, c) + w1 * p1(m, c) + uniform));
            }
            if (auto [it, inserted] = unigrams_.try_emplace(key(0, 0, c)); inserted) {
                for (int m = 0; m < languageCount; ++m)
                    it->second.logp[m] = float(std::log((w3 + w2 + w1) * p1(m, c) + uniform));
            }
        }
    }
}

// Adds up the log-probability of each character given the two before it, end mark included: "ab"
// is scored as ^^a, ^ab and ab$. The result is then mixed with the frequent-word table. The word
// must be folded as the table's words were, or the lookup misses.
LanguageScores LanguageRecogniser::wordLogLikelihood(const std::u32string& word) const {
    LanguageScores chars{};
    char32_t a = startMark, b = startMark;
    auto step = [&](char32_t c) {
        const std::uint64_t k3 = key(a, b, c), k2 = key(0, b, c);
        const Probs* hit = nullptr;
        // The longest known context wins. A hit covers all languages at once, so they are compared
        // at the same context length.
        if (auto it = trigrams_.find(k3); it != trigrams_.end())
            hit = &it->second;
        else if (auto it2 = bigrams_.find(k2); it2 != bigrams_.end())
            hit = &it2->second;
        else if (auto it1 = unigrams_.find(key(0, 0, c)); it1 != unigrams_.end())
            hit = &it1->second;
        for (int l = 0; l < languageCount; ++l)
            chars[l] += hit ? hit->logp[l] : floor_[l];
        a = b;
        b = c;
    };
    for (char32_t c : word)
        step(c);
    step(endMark);

    LanguageScores out{};
    const auto freq = frequent_.find(u32ToUtf8(word));
    // The character model gets the remaining 0.55 of the probability, so a listed word scores
    // log(P_freq + 0.55 * P_chars).
    const double rest = std::log(1.0 - frequentMass);
    for (int l = 0; l < languageCount; ++l) {
        const double charPart = rest + chars[l];
        out[l] = freq == frequent_.end() ? charPart : logAdd(freq->second.logp[l], charPart);
    }
    return out;
}

Cld2Reading LanguageRecogniser::cld2(const icu::UnicodeString& text) {
    // CLD2 stops at a NUL (and at other bytes it does not take for text) without filling in its answer.
    // A NUL separates words for the word scores, so it is a space here too; the outputs start out as
    // "unknown" for whatever else makes CLD2 give up.
    std::string utf8 = text::Utf8::encode(text);
    std::replace(utf8.begin(), utf8.end(), '\0', ' ');
    CLD2::Language language3[3] = {CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE};
    int percent3[3] = {0, 0, 0};
    double normalized[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
    int validBytes = 0;
    const CLD2::CLDHints hints{nullptr, nullptr, CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.data(), int(utf8.size()), true, &hints, 0, language3,
                                            percent3, normalized, nullptr, &textBytes, &reliable,
                                            &validBytes);
    Cld2Reading reading;
    // Only CLD2's first language counts. When it is not a candidate, reading.language stays empty
    // and run adds no bonus.
    const int index = indexOf(CLD2::LanguageCode(language3[0]));
    if (index >= 0) reading.language = index;
    reading.percent = percent3[0];
    reading.reliable = reliable;
    return reading;
}

Recognition LanguageRecogniser::recognise(const icu::UnicodeString& text) const {
    return run(text, true);
}
Recognition LanguageRecogniser::recogniseWithoutCld2(const icu::UnicodeString& text) const {
    return run(text, false);
}

Recognition LanguageRecogniser::run(const icu::UnicodeString& text, bool withCld2) const {
    Recognition r;
    for (const WordSpan& w : splitWords(text)) {
        if (isAllDigits(w.text)) continue;
        const std::u32string folded = toU32(foldWord(w.text));
        bool letters = false;
        for (char32_t c : folded)
            letters = letters || u_isalpha(UChar32(c));
        // Words without a letter say nothing about the language and would only add noise from the
        // character floor.
        if (!letters) continue;
        const LanguageScores s = wordLogLikelihood(folded);
        for (int l = 0; l < languageCount; ++l)
            r.logScore[l] += s[l];
        ++r.words;
    }
    // Leaves best at -1 and the probabilities at zero, and CLD2 is not consulted.
    if (r.words == 0) return r;
    if (withCld2) {
        const Cld2Reading reading = cld2(text);
        // A reliable reading of 80 percent adds 3.0 * 0.8 = 2.4 nats, an unreliable one 1.2.
        if (reading.language)
            r.logScore[*reading.language] +=
                (reading.reliable ? cld2ReliableWeight : cld2Weight) * reading.percent / 100.0;
    }
    // Long texts have large negative sums whose exponentials would all underflow to 0. Measured
    // from the top score, the best language gets exp(0) = 1, so the sum below is never 0. One that
    // trails by 4.4 nats gets exp(-2), about 0.135, before normalising.
    const double top = *std::max_element(r.logScore.begin(), r.logScore.end());
    double sum = 0;
    for (int l = 0; l < languageCount; ++l) {
        r.probability[l] = std::exp((r.logScore[l] - top) / temperature);
        sum += r.probability[l];
    }
    for (double& p : r.probability)
        p /= sum;
    r.best = int(std::max_element(r.logScore.begin(), r.logScore.end()) - r.logScore.begin());
    return r;
}

} // namespace sorvane::nlp
