#pragma once
// Spoken emoji: a name followed by the word "emoji" (in French, "emoji" followed by the name) is
// replaced by the emoji itself. "Great job, thumbs up emoji" becomes "Great job 👍".

#include "text/Chars.h"
#include "text/StyleOptions.h"
#include "text/Tokens.h"

#include <cstddef>
#include <optional>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::text::Emoji {

// One language's names (lower case, words separated by single blanks, composed) to emoji.
using Table = Chars::Map<icu::UnicodeString>;

// The table of a language (48 English, 35 German, 35 French names).
const Table& table(StyleLanguage language);
// The largest number of words among a table's names (1 for an empty table).
std::size_t longestName(const Table& table);

struct Match {
    std::size_t start; // first token replaced
    std::size_t end;   // one past the last token replaced
    icu::UnicodeString emoji;
    bool operator==(const Match&) const = default;
};

// Replaces every spoken emoji name in tokens, using the table of language.
void apply(std::vector<Tok>& tokens, StyleLanguage language);
// The spoken emoji that starts at token i, if any; the longest name is tried first.
std::optional<Match> match(const std::vector<Tok>& tokens, std::size_t i, const Table& table,
                           std::size_t longest, StyleLanguage language);
// Replaces tokens [start, end) by one token holding emoji; drops a final full stop right after it and a
// comma right before it.
void replace(std::vector<Tok>& tokens, std::size_t start, std::size_t end, const icu::UnicodeString& emoji);

} // namespace sorvane::text::Emoji
