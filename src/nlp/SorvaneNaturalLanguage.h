#pragma once
// The natural-language answers of the running system: the recogniser, the lexicon tagger and the
// hunspell spell checker behind core::NaturalLanguage, and the system word list.

#include "text/NaturalLanguage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

namespace sorvane::nlp {

class LanguageRecogniser;
class Lexicon;
class SpellChecker;

// The probability from which a recogniser answer counts as confident in the text rules.
inline constexpr double confidentProbability = 0.8;

class SorvaneNaturalLanguage final : public text::NaturalLanguage {
public:
    // Loads from dataDir (the nlp lexicons) lazily: each part on its first use, once.
    explicit SorvaneNaturalLanguage(std::string dataDir);
    ~SorvaneNaturalLanguage() override;

    std::optional<text::LanguageHypothesis> bestLanguage(const icu::UnicodeString& text) const override;
    std::optional<std::string> dominantLanguage(const icu::UnicodeString& text) const override;
    std::unique_ptr<text::Tagger> tagger(const icu::UnicodeString& text,
                                         text::TagScheme scheme) const override;
    std::unique_ptr<text::Tagger> taggerIn(const icu::UnicodeString& text, text::TagScheme scheme,
                                           text::StyleLanguage language) const override;
    bool isKnownWord(const icu::UnicodeString& word) const override;

    // The parts, loaded on first use; none when the lexicons cannot be read (logged once).
    const LanguageRecogniser* recogniser() const;
    const Lexicon* lexicon() const;
    const SpellChecker& spellChecker() const;
    // How many times the recogniser has run on a text: repeated questions about the same text are
    // answered from the last recognition.
    std::uint64_t recognitions() const;

private:
    struct Parts;
    std::string dataDir_;
    std::unique_ptr<Parts> parts_;
};

// The shared instance, built on first use from the installed lexicons.
std::shared_ptr<const SorvaneNaturalLanguage> makeNaturalLanguage();

// The lines of a word list that begin with a lower-case letter, or none when the file cannot be read.
std::optional<std::unordered_set<std::string>> readLowercaseWords(const std::string& path);
// Those of "/usr/share/dict/words", read once per process.
const std::optional<std::unordered_set<std::string>>& systemLowercaseWords();

} // namespace sorvane::nlp
