/*
 * Cuts text into words with a folded key and a UTF-16 range, then replaces runs of words whose
 * keys match a phrase. Matching uses the keys, while gaps and copied text are cut from the
 * original by the ranges, so casing and spacing outside a match survive. The replacer makes one
 * pass from left to right and does not search its own output again.
 */
#include "core/rules/Words.h"

#include "text/Atoms.h"
#include "text/Chars.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unordered_map>

namespace sorvane::core::Words {

namespace {

// The rules join word parts only with an apostrophe or a hyphen: "rock'n'roll", "e-mail"; "U.S." is
// the two words "u" and "s", as dictionary entries are written.
bool isInnerMark(UChar32 c, UChar32, UChar32) {
    return c == u'\'' || c == u'\u2019' || c == u'-';
}

// A line feed is left out on purpose of the trimming in replace: text already broken after a full
// stop then ends in a line feed, not a sentence mark, and gets no second break.
bool isBlankOrTab(char16_t c) {
    return c == u' ' || c == u'\t';
}

} // namespace

std::vector<Token> tokens(const icu::UnicodeString& text, Split split) {
    std::vector<Token> out;
    const std::int32_t n = text.length();
    out.reserve(static_cast<std::size_t>(n / 5 + 1));
    std::int32_t pos = 0;
    while (pos < n) {
        // An address or path is one word, matched (if at all) as a whole: a dictionary entry for "email"
        // never reaches into "info.email@example.com".
        std::int32_t end = pos;
        const bool whole = split == Split::keepAtoms;
        // Addresses are tried before plain words, since one that begins with a letter would
        // otherwise be cut at its first separator.
        if (const auto address = whole ? text::Atoms::address(text, pos) : std::nullopt) {
            end = address->end;
        } else if (text::Chars::isWordStart(text.char32At(pos))) {
            end = whole ? text::Atoms::wordEnd(text, pos, isInnerMark)
                        : text::Chars::wordEnd(text, pos, isInnerMark);
        } else {
            // Steps over a whole character with its combining marks, so a mark is not examined as
            // a possible word start.
            pos = text::Chars::clusterEnd(text, pos);
            continue;
        }
        // The key may differ in length from the range, so positions must come from start and end,
        // not from the key.
        out.push_back({pos, end, text::Chars::key(icu::UnicodeString(text, pos, end - pos))});
        pos = end;
    }
    return out;
}

std::vector<icu::UnicodeString> keys(const icu::UnicodeString& text, Split split) {
    std::vector<icu::UnicodeString> out;
    std::vector<Token> words = tokens(text, split);
    out.reserve(words.size());
    for (auto& token : words)
        out.push_back(std::move(token.key));
    return out;
}

// An empty gap passes, so words that touch each other can still match as a phrase.
bool whitespaceGap(const icu::UnicodeString& gap) {
    for (std::int32_t i = 0, n = gap.length(); i < n;) {
        const UChar32 c = gap.char32At(i);
        if (!text::Chars::isWhitespace(c)) return false;
        i += U16_LENGTH(c);
    }
    return true;
}

icu::UnicodeString replace(const icu::UnicodeString& text, const std::vector<Phrase>& phrases,
                           const TextTest& gapAllowed, const TextTest& dropsNext,
                           const TextTest& breaksBefore) {
    std::vector<const Phrase*> sorted;
    sorted.reserve(phrases.size());
    // A phrase without keys has no first key to index, and calling front() on it below would be
    // undefined.
    for (const auto& phrase : phrases)
        if (!phrase.keys.empty()) sorted.push_back(&phrase);
    if (sorted.empty()) return text;
    // The stable sort keeps equally long phrases in the caller's order, so the first one given
    // wins.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Phrase* a, const Phrase* b) { return a->keys.size() > b->keys.size(); });
    // Only phrases whose first key is the token's key can match there; the index keeps the sorted order.
    std::unordered_map<icu::UnicodeString, std::vector<const Phrase*>, text::Chars::StringHash> byFirstKey;
    for (const Phrase* phrase : sorted)
        byFirstKey[phrase->keys.front()].push_back(phrase);

    const std::vector<Token> words = tokens(text);
    icu::UnicodeString output;
    // Everything before cursor is already written or replaced; i is the next word to try.
    std::int32_t cursor = 0;
    std::size_t i = 0;
    while (i < words.size()) {
        const Phrase* match = nullptr;
        if (const auto found = byFirstKey.find(words[i].key); found != byFirstKey.end()) {
            for (const Phrase* phrase : found->second) {
                const std::size_t n = phrase->keys.size();
                // Goes on instead of stopping, because a shorter phrase later in the list may
                // still fit before the end of the text.
                if (i + n > words.size()) continue;
                bool matches = true;
                // Starts at 1 because the index lookup has already matched the first key.
                for (std::size_t k = 1; k < n && matches; ++k) {
                    const Token& previous = words[i + k - 1];
                    const Token& current = words[i + k];
                    matches =
                        current.key == phrase->keys[k] &&
                        gapAllowed(icu::UnicodeString(text, previous.end, current.start - previous.end));
                }
                if (matches) {
                    match = phrase;
                    break;
                }
            }
        }
        if (!match) {
            ++i;
            continue;
        }
        const std::size_t n = match->keys.size();
        icu::UnicodeString pending(text, cursor, words[i].start - cursor);
        bool broke = false;
        if (breaksBefore) {
            std::int32_t trimmedLength = pending.length();
            while (trimmedLength > 0 && isBlankOrTab(pending.charAt(trimmedLength - 1)))
                --trimmedLength;
            // When only blanks precede the match, the sentence end may be the last character of
            // the previous replacement, so output is consulted. At the start of the text last
            // stays 0 and no break is made.
            char16_t last = 0;
            if (trimmedLength > 0)
                last = pending.charAt(trimmedLength - 1);
            else if (!output.isEmpty())
                last = output.charAt(output.length() - 1);
            if ((last == u'.' || last == u'!' || last == u'?') && breaksBefore(match->replacement)) {
                // The trimmed blanks are left out: "Done. " before a match becomes "Done.", a line
                // feed and the replacement.
                output.append(pending, 0, trimmedLength).append(u'\n').append(match->replacement);
                broke = true;
            }
        }
        if (!broke) output.append(pending).append(match->replacement);
        // With the phrase "new york" in "in New York now", the match starts at word 1, "in " is
        // copied, cursor becomes 11 and i becomes 3, leaving " now" for the final copy.
        cursor = words[i + n - 1].end;
        if (dropsNext && cursor < text.length()) {
            const char16_t next = text.charAt(cursor);
            if ((next == u'.' || next == u',' || next == u';' || next == u':' || next == u'!' ||
                 next == u'?') &&
                dropsNext(match->replacement))
                ++cursor;
        }
        // Skips all matched words, so matches never overlap.
        i += n;
    }
    output.append(text, cursor, text.length() - cursor);
    return output;
}

} // namespace sorvane::core::Words
