/*
 * Cases the tokens for every tone, then lightens the punctuation of the casual ones in place. The
 * final full stop goes before the greeting's comma is considered, so the second rule sees the
 * shortened list.
 */
#include "text/ToneRules.h"

#include "text/Casing.h"

namespace sorvane::text::ToneRules {

const Chars::WordSet& greetings() {
    static const Chars::WordSet s({"hey",   "hi",      "hello", "ok",    "okay", "yes",  "yeah",
                                   "no",    "so",      "well",  "hallo", "ja",   "nein", "also",
                                   "salut", "bonjour", "oui",   "non",   "bon",  "ciao", "hola"});
    return s;
}

void apply(std::vector<Tok>& tokens, Tone tone, std::optional<StyleLanguage> language,
           const KeepCasing& keepCasing, const NaturalLanguage& nl) {
    if (tokens.empty()) return;
    Casing::apply(tokens, tone, language, keepCasing, nl);
    if (tone == Tone::formal) return;

    // Final full stop, kept after an abbreviation ("etc.", "p.m.").
    if (tokens.size() > 1 && !tokens.back().isWord && tokens.back().text == u".") {
        // The size test above guarantees a token before the stop, and a lone "." stays.
        if (!Casing::isAbbreviation(tokens[tokens.size() - 2])) tokens.pop_back();
    }

    // "Hey, are you free" → "Hey are you free".
    if (tokens.size() > 2 && tokens[0].isWord && greetings().contains(tokens[0].text) && !tokens[1].isWord &&
        tokens[1].text == u",") {
        tokens.erase(tokens.begin() + 1);
        // More than two tokens were present, so index 1 still exists; the blank keeps it apart
        // from the greeting.
        tokens[1].space = icu::UnicodeString(u" ");
    }
}

} // namespace sorvane::text::ToneRules
