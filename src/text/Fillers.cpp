/*
 * Filler words are deleted in one left-to-right pass, and only where commas, a sentence end or the
 * edge of the text enclose them. removeIn finds a candidate run and removeSetOffIn decides from
 * the neighbouring tokens whether it may go and which commas go with it. Both are templates, so
 * the plain list and the token buffer follow the same rules.
 */
#include "text/Fillers.h"

#include "text/TokenBuffer.h"

namespace sorvane::text::Fillers {

const Chars::WordSet& hesitations(StyleLanguage language) {
    static const Chars::WordSet en{"um", "umm", "uhm", "uh", "uhh", "er", "erm", "hmm", "mm"};
    static const Chars::WordSet de{"äh", "ähm", "ähh", "öh", "öhm", "hm", "hmm"};
    static const Chars::WordSet fr{"euh", "euhh", "heu"};
    return StyleLanguages::pick(language, en, de, fr);
}

// Leaves out "er", "mm", "öh", "hm" and "heu", which count only once the language is known: "er",
// for one, is an ordinary German word.
const Chars::WordSet& unmistakable() {
    static const Chars::WordSet words{"um", "umm", "uhm", "uh",  "uhh", "erm", "hmm",
                                      "äh", "ähm", "ähh", "öhm", "euh", "euhh"};
    return words;
}

// Written out by hand, so a word added to one of the language sets has to be added here too.
const Chars::WordSet& anyHesitation() {
    static const Chars::WordSet words{"um", "umm", "uhm", "uh", "uhh", "er", "erm", "hmm",  "mm",
                                      "äh", "ähm", "ähh", "öh", "öhm", "hm", "euh", "euhh", "heu"};
    return words;
}

bool isFiller(const Tok& token, std::optional<StyleLanguage> language) {
    if (!token.isWord) return false;
    if (!language) return unmistakable().contains(token.text);
    if (*language == StyleLanguage::fr && token.text == u"E") return true;
    return hesitations(*language).contains(token.text);
}

namespace {

template <class List>
bool removeSetOffIn(List& tokens, std::size_t start, std::size_t end, bool needsCommas) {
    const std::size_t count = tokens.size();
    const bool commaBefore = start > 0 && Tokens::isMark(tokens[start - 1], u',');
    const bool commaAfter = end < count && Tokens::isMark(tokens[end], u',');
    if (needsCommas) {
        if (!(commaBefore && commaAfter)) return false;
        Tokens::remove(tokens, start - 1, end + 1);
        return true;
    }
    // In "We could, um, try" the run is [3, 4) and tokens 2 to 4 go, both commas included, leaving
    // "We could try".
    if (commaBefore && commaAfter) {
        Tokens::remove(tokens, start - 1, end + 1);
        return true;
    }
    if (commaBefore) {
        const bool endAfter = end < count && Tokens::isSentenceEnd(tokens[end]);
        if (end < count && !endAfter) return false;
        Tokens::remove(tokens, start - 1, end);
        return true;
    }
    if (commaAfter) {
        const bool atStart = start == 0 || Tokens::isSentenceEnd(tokens[start - 1]);
        if (!atStart) return false;
        Tokens::remove(tokens, start, end + 1);
        return true;
    }
    return false;
}

template <class List>
void removeIn(List& tokens, std::optional<StyleLanguage> language) {
    // False when no language is known, so "like" and "you know" then stay.
    const bool english = language == StyleLanguage::en;
    for (std::size_t i = 0; i < tokens.size();) {
        std::size_t next = i + 1;
        // A reference into the list, not to be read once a removal has changed it.
        const Tok& token = tokens[i];
        if (token.isWord && isFiller(token, language)) {
            std::size_t end = i + 1;
            // Neighbouring fillers go as one run. In "We could, um, uh, try" end moves from 4 to 6
            // and both words go together; removing "um" alone would take both its commas and leave
            // "uh" with none in front, so it would stay.
            while (end + 1 < tokens.size() && Tokens::isMark(tokens[end], u',') &&
                   isFiller(tokens[end + 1], language))
                end += 2;
            if (removeSetOffIn(tokens, i, end, false)) next = i;
        } else if (english && token.isWord) {
            bool removed = false;
            if (Chars::lowerEquals(token.text, u"like")) {
                removed = removeSetOffIn(tokens, i, i + 1, true);
            } else if (Chars::lowerEquals(token.text, u"you") && i + 1 < tokens.size() &&
                       tokens[i + 1].space == u" " && Chars::lowerEquals(tokens[i + 1].text, u"know")) {
                removed = removeSetOffIn(tokens, i, i + 2, true);
            }
            if (removed) next = i;
        }
        // After a removal the later tokens have moved left, so the scan stays at i; going to i + 1
        // would pass over one more.
        i = next;
    }
}

} // namespace

bool removeSetOff(TokenList& tokens, std::size_t start, std::size_t end, bool needsCommas) {
    return removeSetOffIn(tokens, start, end, needsCommas);
}
bool removeSetOff(TokenBuffer& tokens, std::size_t start, std::size_t end, bool needsCommas) {
    return removeSetOffIn(tokens, start, end, needsCommas);
}
void remove(TokenList& tokens, std::optional<StyleLanguage> language) {
    removeIn(tokens, language);
}
void remove(TokenBuffer& tokens, std::optional<StyleLanguage> language) {
    removeIn(tokens, language);
}

} // namespace sorvane::text::Fillers
