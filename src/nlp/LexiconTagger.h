#pragma once
// A tagger over one text built from the lexicons: lexical classes from the closed-class tables,
// WordNet (English) and hunspell (German, French), refined by the neighbouring words; name types
// from the gazetteer.

#include "nlp/Lexicon.h"
#include "nlp/Text.h"
#include "text/NaturalLanguage.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvane::nlp {

class SpellChecker;

class LexiconTagger final : public text::Tagger {
public:
    // Without a spell checker, lexical classes are not tagged and names come from the gazetteer only.
    LexiconTagger(const icu::UnicodeString& text, text::TagScheme scheme, TagLanguage language,
                  const Lexicon& lexicon, const SpellChecker* spelling);

    std::optional<text::LexicalClass> lexicalClass(std::int32_t offset) const override;
    std::optional<text::NameType> nameType(std::int32_t offset) const override;

    TagLanguage language() const { return language_; }

private:
    int wordAt(std::int32_t offset) const;
    void tagClasses(const Lexicon& lexicon, const SpellChecker& spelling);
    void tagNames(const Lexicon& lexicon, const SpellChecker* spelling);
    std::optional<text::NameType> dictionaryName(int i, const std::string& folded, const Lexicon& lexicon,
                                                 const SpellChecker& spelling) const;
    std::optional<text::LexicalClass> english(int i, const Lexicon& lexicon) const;
    std::optional<text::LexicalClass> german(int i, const Lexicon& lexicon,
                                             const SpellChecker& spelling) const;
    std::optional<text::LexicalClass> french(int i, const Lexicon& lexicon,
                                             const SpellChecker& spelling) const;
    // Counts the French dictionary's readings of a word per part of speech.
    void readFrench(const SpellChecker& spelling, const std::string& folded, bool capitalisedInText,
                    int& noun, int& verb, int& adjective, int& adverb) const;
    void countFrench(const SpellChecker& spelling, const std::string& folded, bool capitalisedInText,
                     int& noun, int& verb, int& adjective, int& adverb) const;

    TagLanguage language_;
    std::vector<WordSpan> words_;
    std::vector<std::string> folded_;
    std::vector<bool> sentenceStart_;
    std::vector<std::optional<text::LexicalClass>> classes_;
    // Names from the gazetteer are tagged when the tagger is built; the dictionary's reading of a
    // capitalised word (a few spell-checker look-ups) only when that word is asked about, as most are
    // not. A tagger serves one caller at a time.
    mutable std::vector<std::optional<text::NameType>> names_;
    mutable std::vector<bool> dictionaryPending_;
    const Lexicon* lexicon_ = nullptr;
    const SpellChecker* spelling_ = nullptr;
    // French readings per word form, kept only while the tagger is being built.
    mutable std::unordered_map<std::string, std::array<int, 4>> frenchReadings_;
};

} // namespace sorvane::nlp
