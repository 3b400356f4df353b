/*
 * Cuts text into words and single other characters, lets rules delete or capitalise them, and
 * joins the rest back. split keeps the whitespace before each token in its space field, and join
 * writes it out again, so unedited text between the first and last token comes back unchanged.
 * Deletion and the sentence-start test are templates shared by the plain list and the gap buffer,
 * so both follow the same rules.
 */
#include "text/Tokens.h"

#include "text/Atoms.h"
#include "text/Chars.h"
#include "text/TokenBuffer.h"

#include <type_traits>
#include <unicode/utf16.h>

namespace sorvane::text {

bool Tok::operator==(const Tok& other) const {
    return isWord == other.isWord && Chars::equal(text, other.text) && Chars::equal(space, other.space);
}

} // namespace sorvane::text

namespace sorvane::text::Tokens {

// The length counts UTF-16 units, so a character stored as a surrogate pair never matches.
bool isMark(const Tok& token, char16_t mark) {
    return !token.isWord && token.text.length() == 1 && token.text.charAt(0) == mark;
}

bool isSentenceEnd(const Tok& token) {
    if (token.isWord || token.text.length() != 1) return false;
    const char16_t c = token.text.charAt(0);
    return c == u'.' || c == u'?' || c == u'!' || c == u'\u2026';
}

bool isAddress(const Tok& token) {
    // Judged from the text as it is now, not from a flag set by split, so an edited token is
    // classified anew.
    return token.isWord && Atoms::isAddress(token.text);
}

bool hasLineBreak(const icu::UnicodeString& space) {
    for (std::int32_t i = 0, n = space.length(); i < n; ++i)
        if (Chars::isLineBreak(space.charAt(i))) return true;
    return false;
}

TokenList split(const icu::UnicodeString& text) {
    TokenList tokens;
    const std::int32_t n = text.length();
    // Dictated text averages more than four code units per token; one reservation avoids the copies
    // (and, for long transcripts, the fresh pages) of repeated growth.
    tokens.reserve(static_cast<std::size_t>(n / 4 + 4));
    std::int32_t pendingStart = 0; // whitespace before the next token is text[pendingStart, pos)
    std::int32_t pos = 0;
    while (pos < n) {
        const UChar32 c = text.char32At(pos);
        const std::int32_t end = Chars::clusterEnd(text, pos);
        if (Chars::isWhitespace(c)) {
            // pendingStart stays where it is, so a run of whitespace goes whole to the next token.
            pos = end;
            continue;
        }
        // An address or path is one word whatever it holds; a number keeps its decimal comma and its
        // thousands separators ("3,50", "1 000").
        bool isWord = true;
        std::int32_t tokenEnd = end;
        // Tried before the word branch, which could otherwise take only the leading part of an
        // address.
        if (const auto address = Atoms::address(text, pos)) {
            tokenEnd = address->end;
        } else if (Chars::isWordStart(c)) {
            tokenEnd = Atoms::wordEnd(
                text, pos, [](UChar32 joiner, UChar32, UChar32) { return Chars::isJoiner(joiner); });
        } else {
            isWord = false;
        }
        // "Hi,  Tom " gives "Hi", then "," with an empty space, then "Tom" with two blanks; no
        // token picks up the final blank.
        Tok& token = tokens.emplace_back();
        token.isWord = isWord;
        if (pos > pendingStart) token.space.setTo(text, pendingStart, pos - pendingStart);
        token.text.setTo(text, pos, tokenEnd - pos);
        pos = tokenEnd;
        pendingStart = pos;
    }
    return tokens;
}

icu::UnicodeString join(const TokenList& tokens) {
    icu::UnicodeString out;
    if (tokens.empty()) return out;
    std::int32_t length = tokens.front().text.length();
    for (std::size_t i = 1; i < tokens.size(); ++i)
        length += tokens[i].space.length() + tokens[i].text.length();
    // Only reserves capacity: releasing the buffer with length 0 leaves an empty string with room
    // for the appends below.
    out.getBuffer(length);
    out.releaseBuffer(0);
    out.append(tokens.front().text);
    for (std::size_t i = 1; i < tokens.size(); ++i)
        out.append(tokens[i].space).append(tokens[i].text);
    return out;
}

void capitalize(Tok& token) {
    icu::UnicodeString& text = token.text;
    if (text.isEmpty() || isAddress(token)) return;
    const std::int32_t firstEnd = Chars::clusterEnd(text, 0);
    // Starts behind the first character: in "iPhone" the "P" ends the function and the word stays
    // as it is.
    for (std::int32_t i = firstEnd, n = text.length(); i < n;) {
        const std::int32_t e = Chars::clusterEnd(text, i);
        if (Chars::isUppercase(text, i, e)) return;
        i = e;
    }
    // Both letters change together, so "ijs" becomes "IJs" and not "Ijs".
    if (text.startsWith(u"ij", 2)) {
        text.replace(0, 2, u"IJ", 2);
        return;
    }
    const icu::UnicodeString first(text, 0, firstEnd);
    text.replace(0, firstEnd, Chars::upper(first));
}

namespace {

template <class List>
bool atSentenceStartIn(const List& tokens, std::size_t i) {
    if (i == 0) return true;
    // An index equal to the size is allowed and is judged by the last token alone.
    if (i > tokens.size()) return false;
    const Tok& previous = tokens[i - 1];
    if (isSentenceEnd(previous)) return true;
    if (hasLineBreak(previous.space)) return true;
    return i < tokens.size() && hasLineBreak(tokens[i].space);
}

template <class List>
void eraseRange(List& tokens, std::size_t start, std::size_t end) {
    // The branch must be chosen at compile time, because TokenBuffer has no iterators and a vector
    // takes no indices.
    if constexpr (std::is_same_v<List, TokenList>)
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                     tokens.begin() + static_cast<std::ptrdiff_t>(end));
    else
        tokens.erase(start, end);
}

template <class List>
void removeIn(List& tokens, std::size_t start, std::size_t end) {
    if (end > tokens.size()) end = tokens.size();
    if (start >= end) return;
    // These facts are read, and the space copied, before the erasure, because first refers to a
    // token that eraseRange removes or overwrites.
    const bool wasSentenceStart = atSentenceStartIn(tokens, start);
    const Tok& first = tokens[start];
    const bool wasCapital = !first.text.isEmpty() && Chars::firstIsUppercase(first.text);
    const icu::UnicodeString removedSpace = first.space;

    eraseRange(tokens, start, end);
    if (start >= tokens.size()) return;

    Tok& follower = tokens[start];
    bool closes = false;
    if (!follower.isWord && follower.text.length() == 1) {
        switch (follower.text.charAt(0)) {
        case u',':
        case u'.':
        case u';':
        case u':':
        case u'?':
        case u'!':
        case u'\u2026':
        case u')':
            closes = true;
            break;
        default:
            break;
        }
    }
    // Deleting "um" from "yes um." gives "yes.". Elsewhere the follower inherits the space of the
    // first deleted token, which keeps a line break there; if that was empty, as when ", um" goes
    // from "a, um b", one blank separates the words.
    if (closes || start == 0)
        follower.space.remove();
    else if (removedSpace.isEmpty())
        follower.space.setTo(u' ');
    else
        follower.space = removedSpace;

    // "Um, we go" without its first two tokens becomes "We go"; a start that was lower case stays
    // so.
    if (wasSentenceStart && wasCapital && follower.isWord) capitalize(follower);
}

} // namespace

bool atSentenceStart(const TokenList& tokens, std::size_t i) {
    return atSentenceStartIn(tokens, i);
}
bool atSentenceStart(const TokenBuffer& tokens, std::size_t i) {
    return atSentenceStartIn(tokens, i);
}
void remove(TokenList& tokens, std::size_t start, std::size_t end) {
    removeIn(tokens, start, end);
}
void remove(TokenBuffer& tokens, std::size_t start, std::size_t end) {
    removeIn(tokens, start, end);
}

} // namespace sorvane::text::Tokens
