#include "nlp/Text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace sorvane::nlp {

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUtf8(const std::string& text) {
    return icu::UnicodeString::fromUTF8(text);
}

icu::UnicodeString foldWord(const icu::UnicodeString& word) {
    icu::UnicodeString out(word);
    out.toLower(icu::Locale::getRoot());
    out.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x2019)), icu::UnicodeString(u"'"));
    out.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x02BC)), icu::UnicodeString(u"'"));
    return out;
}

std::string foldWordUtf8(const icu::UnicodeString& word) {
    return toUtf8(foldWord(word));
}

namespace {

bool isWordChar(UChar32 c) {
    return u_isalpha(c) || u_isdigit(c) ||
           u_getIntPropertyValue(c, UCHAR_GENERAL_CATEGORY) == U_NON_SPACING_MARK;
}
bool isJoiner(UChar32 c) {
    return c == '\'' || c == 0x2019 || c == 0x02BC || c == '-' || c == 0x2010;
}

UChar32 charAt(const icu::UnicodeString& text, std::int32_t i) {
    return i < text.length() ? text.char32At(i) : U_SENTINEL;
}

} // namespace

std::vector<WordSpan> splitWords(const icu::UnicodeString& text) {
    std::vector<WordSpan> words;
    const std::int32_t n = text.length();
    std::int32_t i = 0;
    while (i < n) {
        UChar32 c = text.char32At(i);
        if (!isWordChar(c)) {
            i += U16_LENGTH(c);
            continue;
        }
        const std::int32_t start = i;
        while (i < n) {
            c = text.char32At(i);
            if (isWordChar(c)) {
                i += U16_LENGTH(c);
                continue;
            }
            const std::int32_t next = i + U16_LENGTH(c);
            const UChar32 after = charAt(text, next);
            if (after == U_SENTINEL || !isWordChar(after)) break;
            if (isJoiner(c)) {
                i = next;
                continue;
            }
            // A decimal point or separator between digits ("3.5", "1,000").
            const UChar32 before = text.char32At(text.moveIndex32(i, -1));
            if ((c == '.' || c == ',') && u_isdigit(before) && u_isdigit(after)) {
                i = next;
                continue;
            }
            break;
        }
        words.push_back({start, i, icu::UnicodeString(text, start, i - start)});
    }
    return words;
}

bool startsUpper(const icu::UnicodeString& word) {
    return !word.isEmpty() && u_isupper(word.char32At(0));
}

bool isAllDigits(const icu::UnicodeString& word) {
    if (word.isEmpty()) return false;
    bool digit = false;
    for (std::int32_t i = 0; i < word.length();) {
        const UChar32 c = word.char32At(i);
        if (u_isdigit(c))
            digit = true;
        else if (c != '.' && c != ',')
            return false;
        i += U16_LENGTH(c);
    }
    return digit;
}

} // namespace sorvane::nlp
