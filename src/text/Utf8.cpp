/*
 * Converts between UTF-8 and ICU strings and trims UTF-8 without converting it. Trimming narrows a
 * byte range from both ends, one code point at a time, and the caller's predicate decides what
 * goes.
 */
#include "text/Utf8.h"

#include <cstdint>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace sorvane::text::Utf8 {

std::string encode(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString decode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

bool isWhitespaceOrNewline(UChar32 c) {
    return u_isUWhiteSpace(c);
}

bool isWhitespaceOrControl(UChar32 c) {
    if (u_isUWhiteSpace(c)) return true;
    const auto type = u_charType(c);
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

std::string trimmed(std::string_view utf8, bool (*drop)(UChar32)) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t begin = 0;
    while (begin < length) {
        // next moves ahead on its own, so a code point that is kept is not skipped.
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        // Invalid bytes give a negative c; testing that first keeps such values away from drop.
        if (c < 0 || !drop(c)) break;
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        // Stepping back stops at begin, so the two ends cannot cross. " a " ends with begin 1 and
        // end 2, and a text of blanks gives an empty string.
        U8_PREV(s, begin, previous, c);
        if (c < 0 || !drop(c)) break;
        end = previous;
    }
    return std::string(utf8.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

} // namespace sorvane::text::Utf8
