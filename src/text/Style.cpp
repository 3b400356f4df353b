/*
 * Decides what a text is and strips what the speaker did not mean to keep. Language detection
 * comes first in the pipeline, since its result selects the rule tables that clean works with.
 * Cleaning splits the text once into a TokenBuffer, lets the filler, stutter and self-correction
 * passes edit that one buffer in turn, and joins it at the end. The remaining functions are
 * independent tests on a word or a whole text.
 */
#include "text/Style.h"

#include "text/Backtracking.h"
#include "text/Chars.h"
#include "text/Fillers.h"
#include "text/Stutters.h"
#include "text/TokenBuffer.h"
#include "text/Tokens.h"

#include <unicode/utf16.h>
#include <vector>

namespace sorvane::text {

std::optional<StyleLanguage> Style::language(const icu::UnicodeString& text, const NaturalLanguage& nl) {
    int words = 0;
    bool inWord = false;
    // Counts runs of non-whitespace and stops at the third, so a long text is not scanned to its
    // end. "so, well" counts as 2 and never reaches the recogniser.
    for (std::int32_t i = 0, n = text.length(); i < n && words < 3;) {
        const UChar32 c = text.char32At(i);
        const bool space = Chars::isWhitespace(c);
        if (!space && !inWord) ++words;
        inWord = !space;
        i += U16_LENGTH(c);
    }
    if (words < 3) return std::nullopt;
    const std::optional<LanguageHypothesis> best = nl.bestLanguage(text);
    // A probability of exactly 0.8 is accepted.
    if (!best || best->probability < languageThreshold) return std::nullopt;
    return StyleLanguages::fromRawValue(best->code);
}

bool Style::keepsCapital(const icu::UnicodeString& word, const KeepCasing& keepCasing) {
    if (word == u"I" || word.startsWith(u"I'", 2) || word.startsWith(u"I\u2019", 2)) return true;
    if (keepCasing.contains(word)) return true;
    const std::int32_t capitals = Chars::uppercaseCount(word);
    if (capitals >= 2) return true;
    // A single capital counts only next to a digit: "3D" passes, while "Paris" has one capital and
    // no digit and needs an entry in keepCasing.
    return capitals == 1 && Chars::containsNumber(word);
}

} // namespace sorvane::text

namespace sorvane::text {

// Both readings of the text stay open until a word rules them out. A text without words leaves
// allHesitations true, so an empty one says nothing.
bool Style::saysNothing(const icu::UnicodeString& text) {
    const TokenList tokens = Tokens::split(text);
    // Non-words: punctuation says nothing, any other sign does. Words: all hesitations, or exactly
    // "scratch", "that".
    std::size_t wordCount = 0;
    bool allHesitations = true;
    bool scratchThat = true;
    for (const Tok& token : tokens) {
        if (!token.isWord) {
            if (!Chars::isPunctuation(token.text.char32At(0))) return false;
            continue;
        }
        const icu::UnicodeString word = Chars::key(token.text);
        allHesitations = allHesitations && Fillers::anyHesitation().containsKey(word);
        // wordCount is still the index of the current word here, so a third word always fails this
        // test.
        scratchThat =
            scratchThat && ((wordCount == 0 && word == u"scratch") || (wordCount == 1 && word == u"that"));
        ++wordCount;
        if (!allHesitations && !scratchThat) return false;
    }
    // The count is needed because "scratch" alone leaves scratchThat true.
    return allHesitations || (scratchThat && wordCount == 2);
}

icu::UnicodeString Style::clean(const icu::UnicodeString& text, const StyleOptions& options,
                                std::optional<StyleLanguage> language) {
    if (!options.removeFillers && !options.fixBacktracking) return text;
    if (!language) {
        // Stutters and self-corrections need a language's tables, so without one only fillers can
        // be removed.
        if (!options.removeFillers) return text;
        TokenBuffer tokens(Tokens::split(text));
        Fillers::remove(tokens, std::nullopt);
        return Tokens::join(tokens.take());
    }
    TokenBuffer tokens(Tokens::split(text));
    if (options.removeFillers) {
        Fillers::remove(tokens, language);
        // Runs after the fillers because removing one can bring two equal words side by side.
        Stutters::remove(tokens, *language);
    }
    if (options.fixBacktracking && tokens.size() > 1) {
        // A rule that returns true gets another round without ++p, and the size is read again
        // because the list may have shrunk. The loop ends only if true means that the rule made
        // progress.
        for (std::size_t p = 1; p < tokens.size();) {
            if (Backtracking::applyScratchThat(tokens, p, *language)) continue;
            if (Backtracking::applyCorrection(tokens, p, *language)) continue;
            ++p;
        }
    }
    return Tokens::join(tokens.take());
}

} // namespace sorvane::text
