#pragma once
// Every capital letter the application writes: soft breaks rejoined, shouting undone, sentence starts
// and stray mid-sentence capitals set per tone, and the first capital and final full stop fitted to
// the text around the insertion point. Names and word classes come from the natural-language tagger.

#include "text/Chars.h"
#include "text/KeepCasing.h"
#include "text/NaturalLanguage.h"
#include "text/StyleOptions.h"
#include "text/Tokens.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::text {

// Where the recogniser ended a sentence at a pause: UTF-16 offsets of the first character after each
// ". " it wrote, which rejoin may undo.
using SoftBreaks = std::vector<std::int32_t>;

} // namespace sorvane::text

namespace sorvane::text::Casing {

// Word tables (composed, lower case unless said otherwise).
const Chars::WordSet& titles();
const Chars::WordSet& shouted();
const Chars::WordSet& formalYou();
const Chars::WordSet& englishI(); // compared exactly, case-sensitive
const Chars::WordSet& germanFunctionWords();
// Characters after which an insertion starts a new sentence, and characters that open a span.
const icu::UnicodeString& sentenceEnds();
const icu::UnicodeString& opensSpan();
// Whether a non-word token is an opening mark: ¿ ¡ “ « ‘ " (
bool opensSentence(const Tok& token);
// Lexical classes whose capitals mid-sentence are stray, and the classes of function words.
bool isStrayClass(LexicalClass c);
bool isFunctionWord(LexicalClass c);

// Undoes the sentence break at each soft break (UTF-16 offsets into text) whose next word does not keep
// its capital: "We should go. Tomorrow maybe" becomes "We should go tomorrow maybe".
icu::UnicodeString rejoin(const icu::UnicodeString& text, const SoftBreaks& softBreaks,
                          const KeepCasing& keepCasing, const NaturalLanguage& nl);
// Collapses doubled blanks, un-shouts capitals, capitalises English "I" and the first word.
icu::UnicodeString normalize(const icu::UnicodeString& text, const KeepCasing& keepCasing,
                             const NaturalLanguage& nl);
// Capitalises sentence starts, lowers stray mid-sentence capitals, and for the very casual tone lowers
// sentence starts. Creates its two taggers once and reuses them for every token.
void apply(std::vector<Tok>& tokens, Tone tone, std::optional<StyleLanguage> language,
           const KeepCasing& keepCasing, const NaturalLanguage& nl);
// Adapts the first capital and the final full stop of text to the field's text before and after the
// insertion point.
icu::UnicodeString fit(const icu::UnicodeString& text, const icu::UnicodeString& before,
                       const icu::UnicodeString& after, const KeepCasing& keepCasing,
                       const NaturalLanguage& nl);
// Whether the capital of word, standing at UTF-16 offset in text, belongs to it.
bool keepsCapital(const icu::UnicodeString& word, const icu::UnicodeString& text, std::int32_t offset,
                  std::optional<StyleLanguage> language, const KeepCasing& keepCasing,
                  const NaturalLanguage& nl);
// Whether token i starts a sentence: true, false, or none when undecided.
std::optional<bool> startsSentence(const std::vector<Tok>& tokens, std::size_t i);
// Whether the dominant language of text is German.
bool capitalisesNouns(const icu::UnicodeString& text, const NaturalLanguage& nl);
// The leading run of letters, numbers, "'", "’" and "-".
icu::UnicodeString firstWord(const icu::UnicodeString& text);
// Whether the token is a word after whose full stop a sentence may go on: one containing "." ("z.B",
// "p.m", "1.5" of a German date) or an abbreviation such as "etc". The dots of an address or path
// abbreviate nothing: "example.com." ends a sentence.
bool isAbbreviation(const Tok& token);
// Whether the last token of text is an abbreviation (isAbbreviation).
bool endsWithAbbreviation(const icu::UnicodeString& text);
// Whether a blank belongs after the character ch (one grapheme cluster) before inserted text.
bool spaceAfter(const icu::UnicodeString& ch);
// Whether text is a formatted numbered list.
bool isList(const icu::UnicodeString& text);
// Whether the inserted text is visible in the field, given its full text before and after insertion.
bool landed(const icu::UnicodeString& text, const icu::UnicodeString& before,
            const icu::UnicodeString& after);

} // namespace sorvane::text::Casing
