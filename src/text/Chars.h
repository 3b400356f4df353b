#pragma once
// The character classes, case mappings and string comparisons every text rule uses. A "character" is
// an extended grapheme cluster; its letter, number, whitespace and punctuation class is that of its
// first scalar. Strings are ICU UTF-16 strings throughout; comparisons are canonical equivalence.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sorvane::text::Chars {

// Scalar classes.
bool isLetter(UChar32 c);      // Alphabetic
bool isNumber(UChar32 c);      // has a Numeric_Type ("½", "²" and every decimal digit)
bool isWhitespace(UChar32 c);  // White_Space, line breaks included
bool isPunctuation(UChar32 c); // general category P*
bool isLineBreak(UChar32 c);   // LF, VT, FF, CR, NEL, LS, PS
// One of the 7 characters that may join two word parts: ' ’ - . @ _ :
bool isJoiner(UChar32 c);

// The index after the grapheme cluster that begins at pos (pos < text.length()).
std::int32_t clusterEnd(const icu::UnicodeString& text, std::int32_t pos);
// The number of grapheme clusters of text.
std::int32_t clusterCount(const icu::UnicodeString& text);

// Whether a character whose first scalar is c belongs to a word: a letter or a number.
inline bool isWordStart(UChar32 c) {
    return isLetter(c) || isNumber(c);
}

// The end of the word that begins at pos (a character for which isWordStart holds): characters
// (grapheme clusters, so combining marks stay with their letter) that begin with a letter or number,
// and single joiners between two of them for which joins(joiner, before, after) holds — before and
// after are the first scalars of the neighbouring characters. Each splitter passes its own joiners.
template <typename Joins>
std::int32_t wordEnd(const icu::UnicodeString& text, std::int32_t pos, Joins&& joins) {
    const std::int32_t n = text.length();
    std::int32_t last = pos; // start of the last word character
    std::int32_t end = clusterEnd(text, pos);
    while (end < n) {
        const UChar32 c = text.char32At(end);
        if (isWordStart(c)) {
            last = end;
            end = clusterEnd(text, end);
            continue;
        }
        const std::int32_t afterJoiner = clusterEnd(text, end);
        if (afterJoiner < n) {
            const UChar32 after = text.char32At(afterJoiner);
            if (isWordStart(after) && joins(c, text.char32At(last), after)) {
                last = afterJoiner;
                end = clusterEnd(text, afterJoiner);
                continue;
            }
        }
        break;
    }
    return end;
}

// Case of the character text[start, end).
bool isUppercase(const icu::UnicodeString& text, std::int32_t start, std::int32_t end);
bool isLowercase(const icu::UnicodeString& text, std::int32_t start, std::int32_t end);
bool isCased(const icu::UnicodeString& text, std::int32_t start, std::int32_t end);

// Classes of the first character of text (false for an empty text).
bool firstIsLetter(const icu::UnicodeString& text);
bool firstIsNumber(const icu::UnicodeString& text);
bool firstIsUppercase(const icu::UnicodeString& text);
// Whether the whole text consists of letters.
bool allLetters(const icu::UnicodeString& text);
// The number of uppercase characters of text.
std::int32_t uppercaseCount(const icu::UnicodeString& text);
bool containsNumber(const icu::UnicodeString& text);

// Full, locale-independent case mappings ("ß" uppercases to "SS").
icu::UnicodeString lower(const icu::UnicodeString& text);
icu::UnicodeString upper(const icu::UnicodeString& text);
// Canonical composition (NFC).
icu::UnicodeString nfc(const icu::UnicodeString& text);
// Canonical equivalence.
bool equal(const icu::UnicodeString& a, const icu::UnicodeString& b);
// The look-up key of a word in a table of lower-case words: NFC of its lower-cased text.
icu::UnicodeString key(const icu::UnicodeString& word);
// Whether the lower-cased word equals a lower-case ASCII word (without allocating for ASCII text).
bool lowerEquals(const icu::UnicodeString& word, std::u16string_view asciiLower);
// The look-up key of a word compared as written (NFC only).
icu::UnicodeString exactKey(const icu::UnicodeString& word);

// Text from a UTF-8 literal.
icu::UnicodeString u(const char* utf8);

struct StringHash {
    std::size_t operator()(const icu::UnicodeString& s) const {
        return static_cast<std::size_t>(s.hashCode());
    }
};

// A hash map keyed by text (compared exactly; make keys with key() or exactKey()).
template <typename V>
using Map = std::unordered_map<icu::UnicodeString, V, StringHash>;

// A constant table of words, kept in its given order, looked up by key (or by exactKey when built
// case-sensitive). Entries are stored in NFC so that look-ups honour canonical equivalence.
class WordSet {
public:
    WordSet(std::initializer_list<const char*> words, bool caseSensitive = false);
    // Whether the table holds this word (lower-cased first unless the table is case-sensitive).
    bool contains(const icu::UnicodeString& word) const;
    // Whether the table holds a key already made with key() / exactKey().
    bool containsKey(const icu::UnicodeString& k) const { return set_.count(k) != 0; }
    const std::vector<icu::UnicodeString>& words() const { return words_; }
    std::size_t size() const { return words_.size(); }

private:
    std::vector<icu::UnicodeString> words_;
    std::unordered_set<icu::UnicodeString, StringHash> set_;
    bool caseSensitive_;
    std::int32_t maxLength_ = 0; // longest entry in code units, to reject longer ASCII words at once
};

} // namespace sorvane::text::Chars
