/*
 * Walks a token list once from left to right and deletes a word that equals the word before it.
 * Both public overloads run the same template, which compares keys and leaves the deletion, with
 * its spacing repair, to Tokens::remove. The language decides which repeated words stay.
 */
#include "text/Stutters.h"

#include "text/TokenBuffer.h"

namespace sorvane::text::Stutters {

// The sets are static because pick returns a reference to one of them, which callers go on using
// after this returns. All three are built on the first call, whatever the language.
const Chars::WordSet& validDoubles(StyleLanguage language) {
    static const Chars::WordSet en{"had",  "that",  "is",   "very", "really", "so",   "no",
                                   "yes",  "ha",    "bye",  "now",  "well",   "too",  "much",
                                   "many", "again", "more", "far",  "long",   "over", "there",
                                   "out",  "blah",  "hey",  "oh",   "knock",  "tick"};
    static const Chars::WordSet de{"die", "der", "das",     "sie", "ja",   "nein",  "sehr", "so",
                                   "gut", "bis", "tschüss", "na",  "ganz", "immer", "nun"};
    static const Chars::WordSet fr{"nous", "vous", "très", "oui",  "non",    "si",
                                   "bon",  "bien", "tout", "plus", "encore", "bye"};
    return StyleLanguages::pick(language, en, de, fr);
}

namespace {

template <class List>
void removeIn(List& tokens, StyleLanguage language) {
    if (tokens.size() < 2) return;
    const Chars::WordSet& valid = validDoubles(language);
    // The key of the previous word is carried along so that each word is lower-cased once.
    icu::UnicodeString previousKey;
    std::size_t previousKeyOf = static_cast<std::size_t>(-1);
    for (std::size_t i = 1; i < tokens.size();) {
        const Tok& before = tokens[i - 1];
        const Tok& current = tokens[i];
        // Two words with a line break or two blanks between them are both kept.
        if (!before.isWord || !current.isWord || current.space != u" ") {
            ++i;
            continue;
        }
        // After a skipped pair the stored key belongs to an older word, so it is computed afresh.
        if (previousKeyOf != i - 1) {
            previousKey = Chars::key(before.text);
            previousKeyOf = i - 1;
        }
        const icu::UnicodeString currentKey = Chars::key(current.text);
        if (currentKey == previousKey && Chars::allLetters(before.text) && !valid.containsKey(currentKey)) {
            // Erasing shifts tokens, so before and current must not be used after this. The word
            // at i - 1 keeps its text, so previousKey still holds for the next round.
            Tokens::remove(tokens, i, i + 1);
            continue; // the same i again: "the the the" collapses to one word
        }
        previousKey = currentKey;
        previousKeyOf = i;
        ++i;
    }
}

} // namespace

void remove(TokenList& tokens, StyleLanguage language) {
    removeIn(tokens, language);
}
void remove(TokenBuffer& tokens, StyleLanguage language) {
    removeIn(tokens, language);
}

} // namespace sorvane::text::Stutters
