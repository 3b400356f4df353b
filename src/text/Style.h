#pragma once
// The entry point of the formatting rules: which supported language a text is in, whether a word's
// capitals belong to its spelling, the cleaning pass (fillers, stutters, self-corrections) and the
// test for a text that says nothing.

#include "core/KeepCasing.h"
#include "core/NaturalLanguage.h"
#include "core/StyleOptions.h"

#include <optional>
#include <unicode/unistr.h>

namespace sorvane::core {

namespace Style {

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

} // namespace Style

} // namespace sorvane::core
