#include "text/Atoms.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace sorvane::text::Atoms {

namespace {

using icu::UnicodeString;

constexpr std::int32_t none = -1;

// No atom is longer: a scan stops there, so that a run of characters that almost makes an address costs
// at most this much at each of its word starts (the tokenizers try every one).
constexpr std::int32_t longest = 2048;

// The text from an atom's first possible character to where it must end at the latest.
struct Span {
    const UnicodeString& text;
    std::int32_t limit;

    UChar32 at(std::int32_t i) const { return i < limit ? text.char32At(i) : U_SENTINEL; }
    // The same text, ending no later than length units after from.
    Span upTo(std::int32_t from, std::int32_t length) const { return {text, std::min(limit, from + length)}; }
    char16_t unit(std::int32_t i) const { return text.charAt(i); }
};

bool isMark(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

// A letter, number or combining mark: what the labels of a host name and the segments of a path are
// made of, in any script.
bool isAsciiAlnum(UChar32 c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

bool isAlnum(UChar32 c) {
    if (c < 0x80) return isAsciiAlnum(c);
    return Chars::isWordStart(c) || isMark(c);
}

bool isDigit(UChar32 c) {
    return u_isdigit(c) != 0;
}

bool isAsciiLetter(UChar32 c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

bool isOneOf(UChar32 c, std::u16string_view set) {
    return c < 0x80 && set.find(static_cast<char16_t>(c)) != std::u16string_view::npos;
}

// Characters of a web address after its host: RFC 3986's unreserved, reserved and percent characters,
// and letters of any script (internationalised addresses).
bool isUrlChar(UChar32 c) {
    return isAlnum(c) || isOneOf(c, u"-._~:/?#[]@!$&'()*+,;=%");
}

bool isPathChar(UChar32 c) {
    return isAlnum(c) || isOneOf(c, u"/._-~+%=@,:#()");
}

// The end of the run of characters from i for which accept holds.
template <typename Accept>
std::int32_t scan(const Span& text, std::int32_t i, Accept&& accept) {
    while (i < text.limit) {
        const UChar32 c = text.text.char32At(i);
        if (!accept(c)) break;
        i += U16_LENGTH(c);
    }
    return i;
}

std::int32_t count(const Span& text, std::int32_t start, std::int32_t end, char16_t c) {
    std::int32_t n = 0;
    for (std::int32_t i = start; i < end; ++i)
        if (text.unit(i) == c) ++n;
    return n;
}

// end, less the punctuation that closes the sentence or clause around the address rather than belonging
// to it: a final ".,:;!?'\"*", and a closing parenthesis or bracket that nothing inside opened.
std::int32_t trimmed(const Span& text, std::int32_t start, std::int32_t end) {
    while (end > start) {
        const char16_t last = text.unit(end - 1);
        if (std::u16string_view(u".,:;!?'\"*").find(last) != std::u16string_view::npos) {
            --end;
        } else if (last == u')' && count(text, start, end, u'(') < count(text, start, end, u')')) {
            --end;
        } else if (last == u']' && count(text, start, end, u'[') < count(text, start, end, u']')) {
            --end;
        } else {
            break;
        }
    }
    return end;
}

bool hasAlnum(const Span& text, std::int32_t start, std::int32_t end) {
    for (std::int32_t i = start; i < end;) {
        const UChar32 c = text.text.char32At(i);
        if (Chars::isWordStart(c)) return true;
        i += U16_LENGTH(c);
    }
    return false;
}

// A word carries on at i: a letter or number, or a joiner between word characters ("example.com's").
bool continuesWord(const Span& span, std::int32_t i) {
    const Span whole{span.text, span.text.length()};
    const UChar32 c = whole.at(i);
    if (c == U_SENTINEL) return false;
    if (isAlnum(c)) return true;
    return Chars::isJoiner(c) && Chars::isWordStart(whole.at(i + U16_LENGTH(c)));
}

struct Host {
    std::int32_t end = none;
    int labels = 0;
    std::int32_t lastLabel = 0; // start of the last label
};

// Dot-separated labels of letters, numbers and inner hyphens from i ("mail.example.co.uk").
Host host(const Span& whole, std::int32_t i) {
    // A host name has at most 253 characters; a longer run is none.
    const Span text = whole.upTo(i, 254);
    const std::int32_t from = i;
    Host h;
    while (true) {
        if (!Chars::isWordStart(text.at(i))) break;
        const std::int32_t start = i;
        i = scan(text, i, [](UChar32 c) { return isAlnum(c) || c == u'-'; });
        if (text.unit(i - 1) == u'-') break; // a label never ends with a hyphen
        ++h.labels;
        h.lastLabel = start;
        h.end = i;
        if (text.at(i) != u'.' || !Chars::isWordStart(text.at(i + 1))) break;
        ++i;
    }
    if (h.end == none || h.end - from > 253) h.labels = 0;
    return h;
}

// The top-level domains a bare host name may end in: every two-letter country code, and these.
bool isTopLevelDomain(const UnicodeString& label) {
    static constexpr std::array<std::u16string_view, 24> generic = {
        u"com",  u"org",  u"net",  u"edu",   u"gov",  u"mil",  u"int",    u"info",
        u"biz",  u"app",  u"dev",  u"io",    u"ai",   u"xyz",  u"online", u"site",
        u"tech", u"shop", u"blog", u"cloud", u"page", u"name", u"mobi",   u"email"};
    for (std::int32_t i = 0; i < label.length(); ++i)
        if (label.charAt(i) < u'a' || label.charAt(i) > u'z') return false;
    if (label.length() == 2) return true;
    const std::u16string_view view(label.getBuffer(), static_cast<std::size_t>(label.length()));
    for (const auto tld : generic)
        if (view == tld) return true;
    return false;
}

bool allLetters(const Span& text, std::int32_t start, std::int32_t end) {
    if (end - start < 2) return false;
    for (std::int32_t i = start; i < end;) {
        const UChar32 c = text.text.char32At(i);
        if (!Chars::isLetter(c)) return false;
        i += U16_LENGTH(c);
    }
    return true;
}

// "https://…", "ftp://…", "mailto:…".
std::int32_t schemeAddress(const Span& text, std::int32_t pos) {
    if (!isAsciiLetter(text.at(pos))) return none;
    const std::int32_t schemeEnd = scan(
        text.upTo(pos, 33), pos, [](UChar32 c) { return c < 0x80 && (u_isalnum(c) || isOneOf(c, u"+.-")); });
    if (schemeEnd - pos > 32 || text.at(schemeEnd) != u':') return none;
    std::int32_t rest = schemeEnd + 1;
    if (text.at(rest) == u'/' && text.at(rest + 1) == u'/') {
        rest += 2;
    } else if (!Chars::lowerEquals(UnicodeString(text.text, pos, schemeEnd - pos), u"mailto")) {
        return none;
    }
    const std::int32_t end = trimmed(text, rest, scan(text, rest, isUrlChar));
    return hasAlnum(text, rest, end) ? end : none;
}

// "info.email@example.com", "anna+news@mail.example.de".
std::int32_t emailAddress(const Span& text, std::int32_t pos) {
    const std::int32_t local =
        scan(text.upTo(pos, 65), pos, [](UChar32 c) { return isAlnum(c) || isOneOf(c, u"._%+-'"); });
    if (local == pos || text.at(local) != u'@' || text.unit(local - 1) == u'.') return none;
    const Host h = host(text, local + 1);
    if (h.labels < 2 || !allLetters(text, h.lastLabel, h.end)) return none;
    return continuesWord(text, h.end) ? none : h.end;
}

// "example.com", "www.example.org:8080/docs?id=5#top".
std::int32_t hostAddress(const Span& text, std::int32_t pos) {
    const Host h = host(text, pos);
    if (h.labels < 2) return none;
    const bool www = h.labels >= 3 && Chars::lowerEquals(UnicodeString(text.text, pos, 4), u"www.");
    const UnicodeString tld(text.text, h.lastLabel, h.end - h.lastLabel);
    if (!(www ? allLetters(text, h.lastLabel, h.end) : isTopLevelDomain(tld))) return none;
    std::int32_t end = h.end;
    if (text.at(end) == u':' && isDigit(text.at(end + 1))) end = scan(text, end + 1, isDigit);
    const UChar32 next = text.at(end);
    if (next == u'/' || next == u'?' || next == u'#') end = trimmed(text, end, scan(text, end, isUrlChar));
    return continuesWord(text, end) ? none : end;
}

// "/etc/hosts", "~/notes.txt", "./run.sh", "../lib".
std::int32_t rootedPath(const Span& text, std::int32_t pos) {
    std::int32_t rest = pos;
    const UChar32 c = text.at(pos);
    if (c == u'~' && text.at(pos + 1) == u'/') {
        rest = pos + 2;
    } else if (c == u'.' && text.at(pos + 1) == u'/') {
        rest = pos + 2;
    } else if (c == u'.' && text.at(pos + 1) == u'.' && text.at(pos + 2) == u'/') {
        rest = pos + 3;
    } else if (c == u'/') {
        const UChar32 next = text.at(pos + 1);
        if (!(isAlnum(next) || isOneOf(next, u"._-~"))) return none;
        rest = pos + 1;
    } else {
        return none;
    }
    // A letter or number within the first 255 characters, before the whole path is read.
    if (!hasAlnum(text, rest, scan(text.upTo(rest, 255), rest, isPathChar))) return none;
    return trimmed(text, rest, scan(text, rest, isPathChar));
}

// "src/main.cpp", "docs/README.md": two or more segments, the last with an extension.
std::int32_t relativePath(const Span& text, std::int32_t pos) {
    auto segmentChar = [](UChar32 c) { return isAlnum(c) || isOneOf(c, u"._-~+"); };
    std::int32_t i = pos, lastSegment = pos;
    int segments = 0;
    // At most 32 segments of at most 255 characters each: a longer chain of words and slashes is none.
    while (true) {
        const std::int32_t end = scan(text.upTo(i, 256), i, segmentChar);
        if (end == i || end - i > 255 || ++segments > 32) return none;
        lastSegment = i;
        i = end;
        if (text.at(i) != u'/' || !segmentChar(text.at(i + 1))) break;
        ++i;
    }
    const std::int32_t end = trimmed(text, lastSegment, i);
    if (segments < 2 || end <= lastSegment) return none;
    const std::int32_t dot = text.text.lastIndexOf(u'.', lastSegment, end - lastSegment);
    if (dot <= lastSegment || dot + 1 >= end || end - dot - 1 > 10) return none;
    bool letter = false;
    for (std::int32_t k = dot + 1; k < end; ++k) {
        const char16_t e = text.unit(k);
        if (!(e < 0x80 && u_isalnum(e))) return none;
        letter = letter || isAsciiLetter(e);
    }
    return letter ? end : none;
}

// The end of the run of letters, numbers and "-_+%'~" from pos; plain ASCII is read unit by unit, as
// this runs at the start of every word.
std::int32_t userOrHostRun(const Span& text, std::int32_t pos) {
    const char16_t* units = text.text.getBuffer();
    std::int32_t i = pos;
    while (i < text.limit) {
        const char16_t c = units[i];
        if (c >= 0x80) break;
        if (!(isAsciiAlnum(c) || c == u'-' || c == u'_' || c == u'+' || c == u'%' || c == u'\'' || c == u'~'))
            return i;
        ++i;
    }
    return scan(text, i, [](UChar32 k) { return isAlnum(k) || isOneOf(k, u"-_+%'~"); });
}

} // namespace

std::optional<Address> address(const icu::UnicodeString& text, std::int32_t pos) {
    if (pos < 0 || pos >= text.length()) return std::nullopt;
    if (pos > 0 && isAlnum(text.char32At(pos - 1))) return std::nullopt;
    const Span span{text, std::min(text.length(), pos + longest)};
    const UChar32 c = text.char32At(pos);
    if (c == u'/' || c == u'~' || c == u'.') {
        const std::int32_t end = rootedPath(span, pos);
        if (end == none) return std::nullopt;
        return Address{end, Kind::filePath};
    }
    if (!Chars::isWordStart(c)) return std::nullopt;
    // Every other address goes on after its first run of letters and numbers (with the inner marks of a
    // user name or host) with an "@", "." or "/" before a letter or number, or a ":" before a slash or
    // one; most words ("Tuesday.") have none and are turned away at once.
    const std::int32_t run = userOrHostRun(span, pos);
    const UChar32 mark = span.at(run), next = span.at(run + 1);
    const bool goesOn =
        isAlnum(next) || (mark == u':' && next == u'/') || (mark == u'/' && isOneOf(next, u"._-~"));
    if (!(mark == u'@' || mark == u'.' || mark == u'/' || mark == u':') || !goesOn) return std::nullopt;
    if (const auto end = schemeAddress(span, pos); end != none) return Address{end, Kind::webAddress};
    if (const auto end = emailAddress(span, pos); end != none) return Address{end, Kind::emailAddress};
    if (const auto end = hostAddress(span, pos); end != none) return Address{end, Kind::webAddress};
    if (const auto end = relativePath(span, pos); end != none) return Address{end, Kind::filePath};
    return std::nullopt;
}

bool isAddress(const icu::UnicodeString& word) {
    if (word.indexOf(u'@') < 0 && word.indexOf(u'.') < 0 && word.indexOf(u'/') < 0 && word.indexOf(u':') < 0)
        return false;
    const auto found = address(word, 0);
    return found && found->end == word.length();
}

std::int32_t digitJoin(const icu::UnicodeString& text, std::int32_t pos) {
    if (pos <= 0 || pos + 1 >= text.length() || !isDigit(text.char32At(pos - 1))) return 0;
    const char16_t c = text.charAt(pos);
    if (std::u16string_view(u".,:/'\u2019-").find(c) != std::u16string_view::npos)
        return isDigit(text.char32At(pos + 1)) ? 1 : 0;
    if (c == u'\u00A0' || c == u'\u202F' || c == u'\u2009') {
        const Span span{text, text.length()};
        std::int32_t i = pos + 1;
        for (int k = 0; k < 3; ++k) {
            if (!isDigit(span.at(i))) return 0;
            i += U16_LENGTH(text.char32At(i));
        }
        return isDigit(span.at(i)) ? 0 : 1;
    }
    return 0;
}

} // namespace sorvane::text::Atoms
