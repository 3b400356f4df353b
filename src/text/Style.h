#pragma once
// The style pipeline: which supported language a text is in, whether a word's capitals belong to its
// spelling, the test for a text that says nothing, the cleaning pass (fillers, stutters,
// self-corrections) and the formatting pass (emoji, numbered lists, casing and the tone's punctuation).

#include "text/KeepCasing.h"
#include "text/NaturalLanguage.h"
#include "text/StyleOptions.h"

#include <optional>
#include <unicode/unistr.h>

namespace sorvane::text::Style {

// The recogniser's best hypothesis must reach this probability.
inline constexpr double languageThreshold = 0.8;

// The supported language of text, or none: fewer than 3 words, an unsure or absent hypothesis, or a
// language without rule tables.
std::optional<StyleLanguage> language(const icu::UnicodeString& text, const NaturalLanguage& nl);
// Whether the word's capitals belong to its spelling ("I", "I'm", keepCasing words, "NASA", "3D").
bool keepsCapital(const icu::UnicodeString& word, const KeepCasing& keepCasing);

// True when text holds nothing worth inserting: only punctuation, hesitations, or "scratch that".
bool saysNothing(const icu::UnicodeString& text);
// Removes fillers and stutters (removeFillers) and spoken self-corrections (fixBacktracking).
icu::UnicodeString clean(const icu::UnicodeString& text, const StyleOptions& options,
                         std::optional<StyleLanguage> language);

// Emoji (with the language's table, or all three tables without one), lists (only with a language),
// then ToneRules::apply. Reads options.formatLists, options.emoji and options.tone.
icu::UnicodeString format(const icu::UnicodeString& text, const StyleOptions& options,
                          std::optional<StyleLanguage> language, const KeepCasing& keepCasing,
                          const NaturalLanguage& nl);

// format(clean(text)) with the language detected once on the input: the whole pipeline without the
// user's own rules.
icu::UnicodeString apply(const icu::UnicodeString& text, const StyleOptions& options,
                         const KeepCasing& keepCasing, const NaturalLanguage& nl);

} // namespace sorvane::text::Style
