/*
 * Classifies scalars, grapheme clusters and whole strings, and supplies the case mappings and
 * look-up keys that word comparisons rest on. Many of the functions answer ASCII input with plain
 * arithmetic and hand the rest to ICU. clusterEnd is the step that the string scans advance by,
 * while lower and upper also serve the case tests for clusters that scalar properties leave
 * undecided. Look-ups run through key, which lowers and then composes, so a WordSet and its
 * callers must build keys the same way. The only lasting state is one shared normalizer and one
 * break iterator per thread.
 */
#include "text/Chars.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/utf16.h>

namespace sorvane::text::Chars {

namespace {

// True for an empty string, so callers take their ASCII path for it and the loops there do
// nothing.
bool allAscii(const icu::UnicodeString& text) {
    const char16_t* p = text.getBuffer();
    for (std::int32_t i = 0, n = text.length(); i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

// ICU owns the instance, so it is never deleted here. If the initialiser throws, the static stays
// unset and the next call tries again.
const icu::Normalizer2& nfcNormalizer() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
        if (U_FAILURE(status) || !n) throw std::runtime_error("ICU NFC normalizer unavailable");
        return n;
    }();
    return *instance;
}

// The cluster iterator of this thread; ICU break iterators must not be shared between threads.
icu::BreakIterator& characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> bi(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !bi) throw std::runtime_error("ICU character break iterator unavailable");
        return bi;
    }();
    return *it;
}

std::int32_t gcb(UChar32 c) {
    return u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
}

} // namespace

bool isLetter(UChar32 c) {
    // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 0x61. The neighbours
    // stay outside the range, as '@' gives 0x60 and '[' gives 0x7B.
    return c < 0x80 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') : u_isUAlphabetic(c);
}

bool isNumber(UChar32 c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    // Ideographs with a numeric value, such as "五", pass here and are letters as well, so the two
    // classes overlap.
    return u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWhitespace(UChar32 c) {
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_isUWhiteSpace(c);
}

bool isPunctuation(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_P_MASK) != 0;
}

bool isLineBreak(UChar32 c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isJoiner(UChar32 c) {
    switch (c) {
    case u'\'':
    case u'\u2019':
    case u'-':
    case u'.':
    case u'@':
    case u'_':
    case u':':
        return true;
    default:
        return false;
    }
}

// pos must be the start of a cluster: inside a surrogate pair, char32At would return the whole
// scalar and next would land one unit too far. For pos below the length the result is greater than
// pos, which is what lets the scanning loops end.
std::int32_t clusterEnd(const icu::UnicodeString& text, std::int32_t pos) {
    const std::int32_t n = text.length();
    if (pos >= n) return n;
    const UChar32 c = text.char32At(pos);
    const std::int32_t next = pos + U16_LENGTH(c);
    if (next >= n) return n;
    // Fast path: a boundary follows c when c can only end a cluster and the next scalar does not
    // extend one (no Extend, ZWJ or SpacingMark). Everything else (Hangul, regional indicators,
    // Prepend, emoji sequences) is left to ICU.
    const char16_t nextUnit = text.charAt(next);
    // Combining marks begin at U+0300, so two values below that never join, except CR LF.
    // Surrogate units are far above the limit and fall through to the checks below.
    if (c < 0x300 && c != u'\r' && nextUnit < 0x300) return next;
    if (c == u'\r') return nextUnit == u'\n' ? next + 1 : next;
    const std::int32_t kind = gcb(c);
    if (kind == U_GCB_CONTROL || kind == U_GCB_LF) return next;
    if (kind == U_GCB_OTHER) {
        // For "e" followed by U+0301 the next scalar is an Extend, so the pair goes to ICU and
        // comes back as one cluster of two units.
        const std::int32_t following = gcb(text.char32At(next));
        if (following != U_GCB_EXTEND && following != U_GCB_ZWJ && following != U_GCB_SPACING_MARK)
            return next;
    }
    icu::BreakIterator& it = characterIterator();
    // The thread's iterator still refers to the text of an earlier call, so the new text must be
    // set before it is asked for a boundary.
    it.setText(text);
    const std::int32_t end = it.following(pos);
    return end == icu::BreakIterator::DONE ? n : end;
}

std::int32_t clusterCount(const icu::UnicodeString& text) {
    std::int32_t count = 0;
    for (std::int32_t i = 0, n = text.length(); i < n; i = clusterEnd(text, i))
        ++count;
    return count;
}

bool isCased(const icu::UnicodeString& text, std::int32_t start, std::int32_t end) {
    if (start >= end) return false;
    const UChar32 c = text.char32At(start);
    if (start + U16_LENGTH(c) == end) {
        if (c < 0x80) return isLetter(c);
        if (u_hasBinaryProperty(c, UCHAR_CASED)) return true;
    }
    const icu::UnicodeString ch(text, start, end - start);
    // Reached by clusters of several scalars and by single scalars without the Cased property; a
    // change under either mapping counts as case.
    return upper(ch) != ch || lower(ch) != ch;
}

bool isUppercase(const icu::UnicodeString& text, std::int32_t start, std::int32_t end) {
    if (start >= end) return false;
    const UChar32 c = text.char32At(start);
    const bool single = start + U16_LENGTH(c) == end;
    if (single) {
        if (c < 0x80) return c >= 'A' && c <= 'Z';
        if (u_isUUppercase(c)) return true;
    }
    const icu::UnicodeString ch(text, start, end - start);
    // Being unchanged by upper is not enough, since "中" is unchanged too; isCased rules such
    // characters out. The titlecase letter "ǅ" changes under both mappings, so it is neither
    // uppercase nor lowercase.
    return upper(ch) == ch && isCased(text, start, end);
}

bool isLowercase(const icu::UnicodeString& text, std::int32_t start, std::int32_t end) {
    if (start >= end) return false;
    const UChar32 c = text.char32At(start);
    const bool single = start + U16_LENGTH(c) == end;
    if (single) {
        if (c < 0x80) return c >= 'a' && c <= 'z';
        if (u_isULowercase(c)) return true;
    }
    const icu::UnicodeString ch(text, start, end - start);
    return lower(ch) == ch && isCased(text, start, end);
}

bool firstIsLetter(const icu::UnicodeString& text) {
    return !text.isEmpty() && isLetter(text.char32At(0));
}
bool firstIsNumber(const icu::UnicodeString& text) {
    return !text.isEmpty() && isNumber(text.char32At(0));
}
bool firstIsUppercase(const icu::UnicodeString& text) {
    return !text.isEmpty() && isUppercase(text, 0, clusterEnd(text, 0));
}

bool allLetters(const icu::UnicodeString& text) {
    if (text.isEmpty()) return false;
    // Only the first scalar of each cluster is tested, so a combining accent on a letter does not
    // make the answer false.
    for (std::int32_t i = 0, n = text.length(); i < n; i = clusterEnd(text, i))
        if (!isLetter(text.char32At(i))) return false;
    return true;
}

std::int32_t uppercaseCount(const icu::UnicodeString& text) {
    std::int32_t count = 0;
    for (std::int32_t i = 0, n = text.length(); i < n;) {
        const std::int32_t e = clusterEnd(text, i);
        if (isUppercase(text, i, e)) ++count;
        i = e;
    }
    return count;
}

bool containsNumber(const icu::UnicodeString& text) {
    for (std::int32_t i = 0, n = text.length(); i < n; i = clusterEnd(text, i))
        if (isNumber(text.char32At(i))) return true;
    return false;
}

icu::UnicodeString lower(const icu::UnicodeString& text) {
    icu::UnicodeString out(text);
    if (allAscii(text)) {
        // Between getBuffer and releaseBuffer the string is open and its own length is not valid,
        // hence the use of text.length(). The ASCII mapping keeps the length, so the same value
        // closes it.
        char16_t* p = out.getBuffer(out.length());
        for (std::int32_t i = 0, n = text.length(); i < n; ++i)
            if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char16_t>(p[i] + 0x20);
        out.releaseBuffer(text.length());
        return out;
    }
    // The root locale keeps the result independent of the system language: "I" becomes "i" even
    // under a Turkish setting. The result may differ in length from the input.
    out.toLower(icu::Locale::getRoot());
    return out;
}

icu::UnicodeString upper(const icu::UnicodeString& text) {
    icu::UnicodeString out(text);
    if (allAscii(text)) {
        char16_t* p = out.getBuffer(out.length());
        for (std::int32_t i = 0, n = text.length(); i < n; ++i)
            if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char16_t>(p[i] - 0x20);
        out.releaseBuffer(text.length());
        return out;
    }
    out.toUpper(icu::Locale::getRoot());
    return out;
}

icu::UnicodeString nfc(const icu::UnicodeString& text) {
    if (allAscii(text)) return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2& n = nfcNormalizer();
    if (n.isNormalized(text, status) && U_SUCCESS(status)) return text;
    // ICU calls return at once when handed a failed status, so it is cleared before normalizing.
    // If that fails too, the text comes back as it was.
    status = U_ZERO_ERROR;
    icu::UnicodeString out = n.normalize(text, status);
    return U_SUCCESS(status) ? out : text;
}

bool equal(const icu::UnicodeString& a, const icu::UnicodeString& b) {
    return a == b || nfc(a) == nfc(b);
}

icu::UnicodeString key(const icu::UnicodeString& word) {
    // Lowering can turn a non-ASCII word into ASCII: the Kelvin sign U+212A becomes "k". The ASCII
    // test therefore looks at the lowered text.
    icu::UnicodeString lowered = lower(word);
    return allAscii(lowered) ? lowered : nfc(lowered);
}
// asciiLower must already be lower case, because only word is folded; a capital in it can never
// match.
bool lowerEquals(const icu::UnicodeString& word, std::u16string_view asciiLower) {
    if (!allAscii(word))
        return key(word) ==
               icu::UnicodeString(asciiLower.data(), static_cast<std::int32_t>(asciiLower.size()));
    // Equal lengths are also what keeps p[i] within the word in the loop below.
    if (static_cast<std::size_t>(word.length()) != asciiLower.size()) return false;
    const char16_t* p = word.getBuffer();
    for (std::size_t i = 0; i < asciiLower.size(); ++i) {
        const char16_t c = (p[i] >= 'A' && p[i] <= 'Z') ? static_cast<char16_t>(p[i] + 0x20) : p[i];
        if (c != asciiLower[i]) return false;
    }
    return true;
}

icu::UnicodeString exactKey(const icu::UnicodeString& word) {
    return nfc(word);
}

icu::UnicodeString u(const char* utf8) {
    return icu::UnicodeString::fromUTF8(utf8);
}

WordSet::WordSet(std::initializer_list<const char*> words, bool caseSensitive)
    : caseSensitive_(caseSensitive) {
    words_.reserve(words.size());
    for (const char* w : words) {
        icu::UnicodeString word = nfc(u(w));
        // words_ keeps the composed spelling, its capitals and any duplicates, and size() counts
        // those; set_ holds each key once.
        words_.push_back(word);
        const icu::UnicodeString k = caseSensitive ? word : key(word);
        // Measured on the key rather than the entry, because contains compares against keys.
        maxLength_ = std::max(maxLength_, k.length());
        set_.insert(k);
    }
}

bool WordSet::contains(const icu::UnicodeString& word) const {
    // An ASCII word keeps its length through lower-casing and composition.
    if (word.length() > maxLength_ && allAscii(word)) return false;
    // Longer non-ASCII words still reach this point because composition can shorten them: "e" plus
    // U+0301 is two units, but its key "é" is one.
    return set_.count(caseSensitive_ ? exactKey(word) : key(word)) != 0;
}

} // namespace sorvane::text::Chars
