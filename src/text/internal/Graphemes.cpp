/*
 * Takes a word apart at its first or last character, where a character is a whole cluster that may
 * span several UTF-16 units.
 */
#include "text/internal/Graphemes.h"

namespace sorvane::text::Graphemes {

icu::UnicodeString firstChar(const icu::UnicodeString& s) {
    if (s.isEmpty()) return {};
    return icu::UnicodeString(s, 0, Chars::clusterEnd(s, 0));
}

icu::UnicodeString lastChar(const icu::UnicodeString& s) {
    // Stays 0 for an empty string, which makes the result empty too.
    std::int32_t start = 0;
    forEachChar(s, [&](std::int32_t st, std::int32_t) {
        start = st;
        return true;
    });
    return icu::UnicodeString(s, start);
}

bool startsLowercase(const icu::UnicodeString& s) {
    return !s.isEmpty() && Chars::isLowercase(s, 0, Chars::clusterEnd(s, 0));
}

icu::UnicodeString lowerFirst(const icu::UnicodeString& s) {
    if (s.isEmpty()) return s;
    const std::int32_t n = Chars::clusterEnd(s, 0);
    // The lowered character may differ in length, so the tail is appended from s, not kept in
    // place.
    icu::UnicodeString out = Chars::lower(icu::UnicodeString(s, 0, n));
    out.append(s, n, s.length() - n);
    return out;
}

} // namespace sorvane::text::Graphemes
