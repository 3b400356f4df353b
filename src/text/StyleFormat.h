#pragma once
// The formatting pass of the style pipeline: emoji, numbered lists, then casing and the tone's
// punctuation. Style::apply is the whole pipeline without the user's own rules.

#include "core/Chars.h"
#include "core/KeepCasing.h"
#include "core/NaturalLanguage.h"
#include "core/StyleOptions.h"

#include <optional>
#include <unicode/unistr.h>

namespace sorvane::core::Style {

// Emoji (with the language's table, or all three tables without one), lists (only with a language),
// then ToneRules::apply. Reads options.formatLists, options.emoji and options.tone.
icu::UnicodeString format(const icu::UnicodeString& text, const StyleOptions& options,
                          std::optional<StyleLanguage> language, const KeepCasing& keepCasing,
                          const NaturalLanguage& nl);

// format(clean(text)) with the language detected once on the input.
icu::UnicodeString apply(const icu::UnicodeString& text, const StyleOptions& options,
                         const KeepCasing& keepCasing, const NaturalLanguage& nl);

} // namespace sorvane::core::Style
