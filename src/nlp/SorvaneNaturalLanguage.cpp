#include "nlp/SorvaneNaturalLanguage.h"

#include "nlp/DataDir.h"
#include "nlp/LanguageRecogniser.h"
#include "nlp/Lexicon.h"
#include "nlp/LexiconTagger.h"
#include "nlp/SpellChecker.h"
#include "nlp/Text.h"

#include <unicode/uchar.h>

#include <fstream>
#include <mutex>

namespace sorvane::nlp {

struct SorvaneNaturalLanguage::Parts {
    std::once_flag recogniserOnce, lexiconOnce, spellingOnce;
    std::unique_ptr<LanguageRecogniser> recogniser;
    std::unique_ptr<Lexicon> lexicon;
    std::unique_ptr<SpellChecker> spelling;
};

SorvaneNaturalLanguage::SorvaneNaturalLanguage(std::string dataDir)
    : dataDir_(std::move(dataDir)), parts_(std::make_unique<Parts>()) {}

SorvaneNaturalLanguage::~SorvaneNaturalLanguage() = default;

const LanguageRecogniser& SorvaneNaturalLanguage::recogniser() const {
    std::call_once(parts_->recogniserOnce, [&] { parts_->recogniser = std::make_unique<LanguageRecogniser>(dataDir_); });
    return *parts_->recogniser;
}

const Lexicon& SorvaneNaturalLanguage::lexicon() const {
    std::call_once(parts_->lexiconOnce, [&] { parts_->lexicon = std::make_unique<Lexicon>(dataDir_); });
    return *parts_->lexicon;
}

const SpellChecker& SorvaneNaturalLanguage::spellChecker() const {
    std::call_once(parts_->spellingOnce, [&] { parts_->spelling = std::make_unique<SpellChecker>(); });
    return *parts_->spelling;
}

std::optional<core::LanguageHypothesis> SorvaneNaturalLanguage::bestLanguage(const icu::UnicodeString& text) const {
    const Recognition r = recogniser().recognise(text);
    if (r.best < 0) return std::nullopt;
    return core::LanguageHypothesis{core::candidateLanguages[r.best], r.probability[r.best]};
}

std::optional<std::string> SorvaneNaturalLanguage::dominantLanguage(const icu::UnicodeString& text) const {
    const Recognition r = recogniser().recognise(text);
    if (r.best < 0) return std::nullopt;
    return std::string(core::candidateLanguages[r.best]);
}

std::unique_ptr<core::Tagger> SorvaneNaturalLanguage::tagger(const icu::UnicodeString& text, core::TagScheme scheme) const {
    // The tagger knows English, German and French: the likeliest of the three.
    const Recognition r = recogniser().recognise(text);
    TagLanguage language = TagLanguage::en;
    if (r.best >= 0) {
        int best = 0;
        for (int l = 1; l < 3; ++l)
            if (r.logScore[l] > r.logScore[best]) best = l;
        language = TagLanguage(best);
    }
    return std::make_unique<LexiconTagger>(text, scheme, language, lexicon(), spellChecker());
}

bool SorvaneNaturalLanguage::isKnownWord(const icu::UnicodeString& word) const { return spellChecker().isKnown(word); }

std::shared_ptr<const SorvaneNaturalLanguage> makeNaturalLanguage() {
    static const std::shared_ptr<const SorvaneNaturalLanguage> shared =
        std::make_shared<const SorvaneNaturalLanguage>(dataDirectory());
    return shared;
}

std::optional<std::unordered_set<std::string>> readLowercaseWords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::unordered_set<std::string> words;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const icu::UnicodeString u = fromUtf8(line);
        if (u_islower(u.char32At(0))) words.insert(std::move(line));
    }
    return words;
}

const std::optional<std::unordered_set<std::string>>& systemLowercaseWords() {
    static const std::optional<std::unordered_set<std::string>> words = readLowercaseWords("/usr/share/dict/words");
    return words;
}

} // namespace sorvane::nlp
