#pragma once
// The word tokenizer of the user's rules and its phrase replacer. A word is a run of letters and
// digits (whole characters, combining marks included) with single apostrophes, right single quotation
// marks or hyphens inside ("rock'n'roll", "e-mail"); "U.S." gives "u" and "s". It reads characters as
// the style rules' tokens do (text/Chars.h: wordEnd) but joins fewer parts: the style tokens also keep
// "e.g" and "snake_case" whole, which the user's dictionary entries never span. Like the style tokens,
// it keeps every atom (text/Atoms.h) whole: an address or path ("info.email@example.com") and a number
// with its separators ("3,50", "5:30") are one word each.

#include "core/rules/Phrase.h"

#include <cstdint>
#include <functional>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::core::Words {

struct Token {
    std::int32_t start = 0; // UTF-16 range [start, end) of the word in its text
    std::int32_t end = 0;
    icu::UnicodeString key; // the word lower-cased (and composed)

    bool operator==(const Token&) const = default;
};

// A test on the text between two matched words, or on a replacement.
using TextTest = std::function<bool(const icu::UnicodeString&)>;

// How atoms are read: kept whole (one word each), or split into their words as if they were none — for
// a dictionary entry spelled "Node.js", whose words the recogniser may also write apart ("node js").
enum class Split { keepAtoms, insideAtoms };

// The words of text, in order.
std::vector<Token> tokens(const icu::UnicodeString& text, Split split = Split::keepAtoms);
// The keys of those words.
std::vector<icu::UnicodeString> keys(const icu::UnicodeString& text, Split split = Split::keepAtoms);

// Replaces every occurrence of a phrase's words in text by its replacement: longer phrases first,
// equally long ones in the given order; words match by key and every gap between matched words must
// pass gapAllowed. dropsNext(replacement) drops one ".,;:!?" right after the match; breaksBefore
// (replacement) starts the replacement on a new line when it follows a sentence end. Everything not
// replaced is copied exactly.
icu::UnicodeString replace(const icu::UnicodeString& text, const std::vector<Phrase>& phrases,
                           const TextTest& gapAllowed, const TextTest& dropsNext = {},
                           const TextTest& breaksBefore = {});

// Whether the gap holds only whitespace (the gap test of the dictionary).
bool whitespaceGap(const icu::UnicodeString& gap);

} // namespace sorvane::core::Words
