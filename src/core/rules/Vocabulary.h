#pragma once
// The user's dictionary applied to a text: every sounds-like variant (and the word itself, in any
// casing) is replaced by the entry's spelling, matching whole words separated only by whitespace.

#include "core/rules/DictionaryEntry.h"
#include "core/rules/Phrase.h"

#include <unicode/unistr.h>
#include <vector>

namespace sorvane::core::Vocabulary {

icu::UnicodeString apply(const icu::UnicodeString& text, const std::vector<DictionaryEntry>& entries);

// The replacement phrases of a list of entries, built once for applying them to several texts (the
// finishing pipeline applies the same dictionary before and after cleaning).
class Compiled {
public:
    explicit Compiled(const std::vector<DictionaryEntry>& entries);
    // Gives the same text as Vocabulary::apply with the entries.
    icu::UnicodeString apply(const icu::UnicodeString& text) const;
    const std::vector<Phrase>& phrases() const { return phrases_; }

private:
    std::vector<Phrase> phrases_;
};

} // namespace sorvane::core::Vocabulary
