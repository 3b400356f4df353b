#pragma once
// Which of the eight candidate languages a short text is in. Each word is scored per language by a
// mixture of a ranked table of frequent words (Zipf-weighted) and a character trigram model of the
// language's dictionary; CLD2's reading of the whole text adds a bonus. The sum of log-likelihoods,
// divided by a temperature fitted on dictation-like sentences, gives the posterior over the eight.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <unicode/unistr.h>
#include <unordered_map>

namespace sorvane::nlp {

inline constexpr int languageCount = 8;
using LanguageScores = std::array<double, languageCount>;

struct Cld2Reading {
    std::optional<int> language; // index into core::candidateLanguages, none when CLD2's answer is not one
    int percent = 0;
    bool reliable = false;
};

struct Recognition {
    LanguageScores logScore{};    // summed log-likelihoods plus the CLD2 bonus
    LanguageScores probability{}; // calibrated posterior
    int words = 0;                // words that carried evidence
    int best = -1;                // index of the best language, -1 when there were no words
};

class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LanguageRecogniser {
public:
    // Reads freq/<lang>.txt and chargrams.tsv from dataDir; throws LoadError when they are missing.
    explicit LanguageRecogniser(const std::string& dataDir);

    Recognition recognise(const icu::UnicodeString& text) const;
    // The same without CLD2, and CLD2 alone: for measuring.
    Recognition recogniseWithoutCld2(const icu::UnicodeString& text) const;
    static Cld2Reading cld2(const icu::UnicodeString& text);

    // Log-likelihood of one folded (lower-cased) word under each language.
    LanguageScores wordLogLikelihood(const std::u32string& word) const;

    static int indexOf(const std::string& code); // -1 when not a candidate

private:
    Recognition run(const icu::UnicodeString& text, bool withCld2) const;

    struct Probs {
        std::array<float, languageCount> logp;
    };
    std::unordered_map<std::string, Probs> frequent_;   // folded UTF-8 word → log P_freq per language
    std::unordered_map<std::uint64_t, Probs> trigrams_; // (a, b, c) → interpolated log P(c | a b)
    std::unordered_map<std::uint64_t, Probs> bigrams_;  // (b, c) → backed-off log P(c | b)
    std::unordered_map<std::uint64_t, Probs> unigrams_; // c → backed-off log P(c)
    std::array<float, languageCount> floor_{};          // log P of a character never seen
};

} // namespace sorvane::nlp
