#pragma once
// Private helpers of the casing, list and emoji rules, built on the character classes of Chars: walking
// the characters (grapheme clusters) of a word, and testing or lowering its first or last one.

#include "text/Chars.h"

#include <cstdint>
#include <unicode/unistr.h>

namespace sorvane::text::Graphemes {

// Calls f(start, end) for every character of s, stopping early when f returns false.
template <typename F>
void forEachChar(const icu::UnicodeString& s, F&& f) {
    for (std::int32_t i = 0, n = s.length(); i < n;) {
        const std::int32_t end = Chars::clusterEnd(s, i);
        if (!f(i, end)) return;
        i = end;
    }
}

// The first (last) character of s; empty for an empty string.
icu::UnicodeString firstChar(const icu::UnicodeString& s);
icu::UnicodeString lastChar(const icu::UnicodeString& s);
// Whether the first character of s is a lowercase character.
bool startsLowercase(const icu::UnicodeString& s);
// s with its first character replaced by its lower-case form; the rest unchanged.
icu::UnicodeString lowerFirst(const icu::UnicodeString& s);
// Whether s is the non-word character c, or contains c.
inline bool has(const icu::UnicodeString& s, char16_t c) {
    return s.indexOf(c) >= 0;
}

} // namespace sorvane::text::Graphemes
