/*
 * Finds spoken self-corrections in a token sequence and cuts them out in place. applyCorrection()
 * matches a marker, skips the punctuation after it, asks reparandum() where the taken-back words
 * begin and deletes from there up to the repair, which thus moves into their place.
 * applyScratchThat() deletes a whole sentence together with its marker instead. After a true
 * result, token indices the caller took earlier may no longer fit.
 */
#include "text/Backtracking.h"

#include "text/TokenBuffer.h"
#include "text/WordTables.h"

#include <initializer_list>

namespace sorvane::text::Backtracking {

namespace {

// Words are brought to NFC but not lower-cased here, so the tables must spell them the way
// Chars::key() gives them, or matchMarkerIn() won't find them.
std::vector<Marker> makeMarkers(std::initializer_list<std::initializer_list<const char*>> words) {
    std::vector<Marker> out;
    for (const auto& marker : words) {
        Marker m;
        for (const char* w : marker)
            m.push_back(Chars::nfc(Chars::u(w)));
        out.push_back(std::move(m));
    }
    return out;
}

} // namespace

const std::vector<Marker>& markers(StyleLanguage language) {
    // The first match wins, so a longer marker must stand before its own beginning. With {"no"}
    // ahead of {"no", "wait"}, "no wait, Tuesday" would match "no" alone and "wait" would be taken
    // for the repair.
    static const std::vector<Marker> en = makeMarkers(
        {{"sorry", "i", "mean"}, {"no", "wait"}, {"wait", "no"}, {"no", "actually"}, {"i", "mean"}, {"no"}});
    static const std::vector<Marker> de = makeMarkers({{"nein", "warte"}, {"ich", "meine"}, {"nein"}});
    static const std::vector<Marker> fr =
        makeMarkers({{"je", "veux", "dire"}, {"non", "pardon"}, {"enfin", "non"}, {"non"}, {"pardon"}});
    return StyleLanguages::pick(language, en, de, fr);
}

const Marker& scratchThat() {
    static const Marker marker = makeMarkers({{"scratch", "that"}}).front();
    return marker;
}

const Chars::WordSet& prepositions(StyleLanguage language) {
    static const Chars::WordSet en{"at",   "on",   "to",    "for",    "in",   "by",
                                   "from", "with", "until", "before", "after"};
    static const Chars::WordSet de{"um",  "am",  "an", "im", "in",   "bis", "für",
                                   "mit", "von", "zu", "ab", "nach", "vor"};
    static const Chars::WordSet fr{"à",   "au",   "en",   "pour",  "avec", "de",
                                   "dès", "vers", "chez", "avant", "après"};
    return StyleLanguages::pick(language, en, de, fr);
}

namespace {

bool isPunctuationBeforeMarker(const Tok& token) {
    return Tokens::isMark(token, u',') || Tokens::isSentenceEnd(token);
}

template <class List>
std::optional<std::size_t> matchMarkerIn(const List& tokens, std::size_t p, const Marker& marker) {
    if (marker.empty()) return p;
    std::size_t at = p;
    for (std::size_t w = 0; w < marker.size(); ++w) {
        // For "no, wait" at p the comma is stepped over and the result is p + 3. A comma after the
        // last word is not consumed; applyCorrectionIn() skips that one itself.
        if (w > 0 && at < tokens.size() && Tokens::isMark(tokens[at], u',')) ++at;
        if (at >= tokens.size() || !tokens[at].isWord || Chars::key(tokens[at].text) != marker[w])
            return std::nullopt;
        ++at;
    }
    return at;
}

template <class List>
std::optional<Kind> kindIn(const List& tokens, std::size_t i, StyleLanguage language) {
    if (i >= tokens.size()) return std::nullopt;
    const Tok& token = tokens[i];
    if (!token.isWord || token.text.isEmpty()) return std::nullopt;
    if (Chars::firstIsNumber(token.text)) return Kind::number;
    const bool capital = Chars::firstIsUppercase(token.text);
    if (language != StyleLanguage::en || capital) {
        const icu::UnicodeString k = Chars::key(token.text);
        if (WordTables::weekdays().containsKey(k)) return Kind::weekday;
        if (WordTables::months().containsKey(k)) return Kind::month;
    }
    // At a sentence start the capital says nothing about the word, so only a capital elsewhere
    // makes it a name.
    if (capital && !Tokens::atSentenceStart(tokens, i)) return Kind::name;
    return std::nullopt;
}

template <class List>
std::vector<std::size_t> candidatesIn(const List& tokens, std::size_t m) {
    std::vector<std::size_t> out;
    if (m == 0 || m > tokens.size()) return out;
    std::size_t start = m - 1;
    // The mark right before the marker is stepped over even when it ends a sentence, so "Monday.
    // No, Tuesday" still reaches "Monday". A sentence end farther back stops the search.
    if (isPunctuationBeforeMarker(tokens[m - 1])) {
        if (m == 1) return out;
        start = m - 2;
    }
    // The index is unsigned; testing before decrementing lets the loop visit 0 without wrapping.
    for (std::size_t i = start + 1; i-- > 0;) {
        const Tok& token = tokens[i];
        if (token.isWord) {
            out.push_back(i);
            if (out.size() == 4) break;
        } else if (Tokens::isSentenceEnd(token)) {
            break;
        }
    }
    return out;
}

template <class List>
std::optional<std::size_t> reparandumIn(const List& tokens, std::size_t m, std::size_t r,
                                        StyleLanguage language) {
    if (r >= tokens.size()) return std::nullopt;
    const icu::UnicodeString repairKey = Chars::key(tokens[r].text);
    // In "on Monday, no, on Tuesday" the repair begins at the second "on" (index 5). The earlier
    // "on" at index 0 is also followed by a weekday, so 0 is returned and the deletion leaves "on
    // Tuesday".
    if (prepositions(language).containsKey(repairKey) && r + 1 < tokens.size()) {
        if (const auto following = kindIn(tokens, r + 1, language)) {
            for (std::size_t c : candidatesIn(tokens, m)) {
                if (c + 1 < m && Chars::key(tokens[c].text) == repairKey &&
                    kindIn(tokens, c + 1, language) == following)
                    return c;
            }
            // The same preposition has to recur; there is no falling back to the bare weekday or
            // number behind it.
            return std::nullopt;
        }
    }
    const auto repairKind = kindIn(tokens, r, language);
    // A bare name is no repair. Names pair only through a repeated preposition, as in "with Anna,
    // no, with Peter".
    if (!repairKind || *repairKind == Kind::name) return std::nullopt;
    for (std::size_t c : candidatesIn(tokens, m))
        if (kindIn(tokens, c, language) == repairKind) return c;
    return std::nullopt;
}

template <class List>
bool applyCorrectionIn(List& tokens, std::size_t p, StyleLanguage language) {
    if (p == 0 || p >= tokens.size() || !tokens[p].isWord || !isPunctuationBeforeMarker(tokens[p - 1]))
        return false;
    std::optional<std::size_t> matched;
    for (const Marker& marker : markers(language))
        if ((matched = matchMarkerIn(tokens, p, marker))) break;
    if (!matched) return false;
    std::size_t j = *matched;
    while (j < tokens.size() && (isPunctuationBeforeMarker(tokens[j]) || Tokens::isMark(tokens[j], u':')))
        ++j;
    if (j >= tokens.size() || !tokens[j].isWord) return false;
    const auto h = reparandumIn(tokens, p, j, language);
    if (!h) return false;
    // This must be asked before the removal, which shifts the repair to h and changes what stands
    // in front of it.
    const bool repairAtSentenceStart = Tokens::atSentenceStart(tokens, j);
    Tokens::remove(tokens, *h, j);
    if (repairAtSentenceStart && *h < tokens.size() && !Tokens::atSentenceStart(tokens, *h)) {
        Tok& word = tokens[*h];
        // Only a preposition loses the capital it had from starting a sentence: "We meet on
        // Monday. No. On Tuesday" becomes "We meet on Tuesday". Weekdays and months keep theirs.
        if (prepositions(language).contains(word.text)) {
            const std::int32_t firstEnd = Chars::clusterEnd(word.text, 0);
            word.text.replace(0, firstEnd, Chars::lower(icu::UnicodeString(word.text, 0, firstEnd)));
        }
    }
    return true;
}

template <class List>
bool applyScratchThatIn(List& tokens, std::size_t p, StyleLanguage language) {
    if (language != StyleLanguage::en) return false;
    if (p < 2 || p >= tokens.size() || !Tokens::isSentenceEnd(tokens[p - 1])) return false;
    const auto matched = matchMarkerIn(tokens, p, scratchThat());
    if (!matched) return false;
    const std::size_t e = *matched;
    // A mark has to follow the phrase, so "Scratch that itch" deletes nothing.
    if (e >= tokens.size() || !isPunctuationBeforeMarker(tokens[e])) return false;
    // In "Send it Monday. Scratch that. Send it Tuesday." p is 4 and e is 6. The walk back from 2
    // reaches 0, and tokens 0 to 6 go, including the mark after the phrase.
    std::size_t n = p - 2;
    while (n > 0 && !Tokens::isSentenceEnd(tokens[n - 1]))
        --n;
    if (n >= p - 1) return false;
    Tokens::remove(tokens, n, e + 1);
    return true;
}

} // namespace

// The header only declares TokenBuffer, so the templates stay in this file and these plain
// overloads instantiate them for both token containers.
std::optional<std::size_t> matchMarker(const TokenList& t, std::size_t p, const Marker& m) {
    return matchMarkerIn(t, p, m);
}
std::optional<std::size_t> matchMarker(const TokenBuffer& t, std::size_t p, const Marker& m) {
    return matchMarkerIn(t, p, m);
}
std::optional<Kind> kind(const TokenList& t, std::size_t i, StyleLanguage l) {
    return kindIn(t, i, l);
}
std::optional<Kind> kind(const TokenBuffer& t, std::size_t i, StyleLanguage l) {
    return kindIn(t, i, l);
}
std::vector<std::size_t> candidates(const TokenList& t, std::size_t m) {
    return candidatesIn(t, m);
}
std::vector<std::size_t> candidates(const TokenBuffer& t, std::size_t m) {
    return candidatesIn(t, m);
}
std::optional<std::size_t> reparandum(const TokenList& t, std::size_t m, std::size_t r, StyleLanguage l) {
    return reparandumIn(t, m, r, l);
}
std::optional<std::size_t> reparandum(const TokenBuffer& t, std::size_t m, std::size_t r, StyleLanguage l) {
    return reparandumIn(t, m, r, l);
}
bool applyCorrection(TokenList& t, std::size_t p, StyleLanguage l) {
    return applyCorrectionIn(t, p, l);
}
bool applyCorrection(TokenBuffer& t, std::size_t p, StyleLanguage l) {
    return applyCorrectionIn(t, p, l);
}
bool applyScratchThat(TokenList& t, std::size_t p, StyleLanguage l) {
    return applyScratchThatIn(t, p, l);
}
bool applyScratchThat(TokenBuffer& t, std::size_t p, StyleLanguage l) {
    return applyScratchThatIn(t, p, l);
}

} // namespace sorvane::text::Backtracking
