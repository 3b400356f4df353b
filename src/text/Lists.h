#pragma once
// Spoken enumerations as numbered lists: "Shopping: first apples, second pears, third plums" becomes
// "Shopping:", then "1. Apples", "2. Pears", "3. Plums" on lines of their own. Anything that is not one
// clean, unambiguous sequence of markers is left as spoken.

#include "text/StyleOptions.h"
#include "text/Tokens.h"

#include <cstddef>
#include <optional>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::text::Lists {

enum class MarkerType { ordinal, numbered, cardinal };

// One spoken item marker: tokens [start, end) say item n.
struct Marker {
    std::size_t start;
    std::size_t end;
    int n;
    MarkerType type;
    bool operator==(const Marker&) const = default;
};

// The list text, or none when the transcript is no list.
std::optional<icu::UnicodeString> format(const std::vector<Tok>& tokens, StyleLanguage language);
// The marker that starts at token i, if any.
std::optional<Marker> marker(const std::vector<Tok>& tokens, std::size_t i, StyleLanguage language);
// A word of number characters read as a decimal integer from 1 to 10.
std::optional<int> digit(const Tok& token);
// digit, or the position (1-based) of the word among the language's number words one to ten.
std::optional<int> number(const Tok& token, StyleLanguage language);
// The text of tokens [start, end) without leading and trailing ",", ";", ":" and "."; none when no word
// is left. With capitalize, the first token is capitalised.
std::optional<icu::UnicodeString> text(const std::vector<Tok>& tokens, std::size_t start, std::size_t end,
                                       bool capitalize);

} // namespace sorvane::text::Lists
