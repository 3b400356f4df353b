#pragma once
// The questions the text rules ask about natural language: which language a text is in, what word
// class and name type a word has, and whether a word is spelled correctly. The text library only
// sees this interface; the real answers come from the nlp module, and unit tests pass fixed ones.

#include "text/StyleOptions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unicode/unistr.h>

namespace sorvane::text {

// The eight candidate languages of every recogniser question, in this order.
inline constexpr const char* candidateLanguages[] = {"en", "de", "fr", "es", "it", "nl", "pt", "pl"};

struct LanguageHypothesis {
    std::string code;   // one of candidateLanguages
    double probability; // 0 to 1
    bool operator==(const LanguageHypothesis&) const = default;
};

enum class LexicalClass {
    noun,
    verb,
    adjective,
    adverb,
    pronoun,
    determiner,
    preposition,
    conjunction,
    particle,
    number,
    interjection,
};

enum class NameType { personalName, placeName, organizationName };

enum class TagScheme { lexicalClass, nameType };

// Tags the words of one text. Offsets are UTF-16 positions in that text; a question is answered for
// the word unit that contains the offset.
class Tagger {
public:
    virtual ~Tagger() = default;
    virtual std::optional<LexicalClass> lexicalClass(std::int32_t offset) const = 0;
    virtual std::optional<NameType> nameType(std::int32_t offset) const = 0;
};

// Implementations are immutable after construction and safe to call from any thread.
class NaturalLanguage {
public:
    virtual ~NaturalLanguage() = default;
    // The most likely of the eight candidate languages with its probability, or none.
    virtual std::optional<LanguageHypothesis> bestLanguage(const icu::UnicodeString& text) const = 0;
    // The dominant language among the eight candidates, without a threshold, or none.
    virtual std::optional<std::string> dominantLanguage(const icu::UnicodeString& text) const = 0;
    // A tagger over text for one scheme.
    virtual std::unique_ptr<Tagger> tagger(const icu::UnicodeString& text, TagScheme scheme) const = 0;
    // A tagger over text in a language the caller already knows, which spares recognising it again.
    virtual std::unique_ptr<Tagger> taggerIn(const icu::UnicodeString& text, TagScheme scheme,
                                             StyleLanguage) const {
        return tagger(text, scheme);
    }
    // Whether the spell checker accepts the word.
    virtual bool isKnownWord(const icu::UnicodeString& word) const = 0;
};

} // namespace sorvane::text
