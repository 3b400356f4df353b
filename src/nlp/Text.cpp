/*
 * Splits text into words and normalises them for lookup. Splitting walks UTF-16 offsets and leaves
 * character boundaries to the text library, supplying only the rule for what may join two word
 * parts. Folding is a separate step, so spans keep their original case and apostrophes.
 */
#include "nlp/Text.h"

#include "text/Chars.h"
#include "text/Utf8.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace sorvane::nlp {

icu::UnicodeString foldWord(const icu::UnicodeString& word) {
    icu::UnicodeString out(word);
    // The root locale keeps results independent of the user's settings; Turkish rules would turn
    // "I" into a dotless i.
    out.toLower(icu::Locale::getRoot());
    out.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x2019)), icu::UnicodeString(u"'"));
    out.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x02BC)), icu::UnicodeString(u"'"));
    return out;
}

std::string foldWordUtf8(const icu::UnicodeString& word) {
    return text::Utf8::encode(foldWord(word));
}

namespace {

// Apostrophes and hyphens join word parts ("let's", "après-midi"); a point or comma joins digits
// ("3.5", "1,000") so that a number is one word for the lexicons.
bool joins(UChar32 c, UChar32 before, UChar32 after) {
    if (c == '\'' || c == 0x2019 || c == 0x02BC || c == '-' || c == 0x2010) return true;
    // Both neighbours must be digits: "3.5" stays whole, while the point in "end.Next" separates
    // two words.
    return (c == '.' || c == ',') && u_isdigit(before) && u_isdigit(after);
}

} // namespace

std::vector<WordSpan> splitWords(const icu::UnicodeString& text) {
    std::vector<WordSpan> words;
    for (std::int32_t i = 0, n = text.length(); i < n;) {
        if (!text::Chars::isWordStart(text.char32At(i))) {
            // Skips a whole cluster, so the scan can't resume at a combining mark within it.
            i = text::Chars::clusterEnd(text, i);
            continue;
        }
        const std::int32_t end = text::Chars::wordEnd(text, i, joins);
        words.push_back({i, end, icu::UnicodeString(text, i, end - i)});
        i = end;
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
    // Separators alone don't make a number: "1,000" passes, "., " fails at the blank and ".,"
    // fails here.
    return digit;
}

} // namespace sorvane::nlp
