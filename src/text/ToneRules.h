#pragma once
// The punctuation differences between tones, applied after casing: the casual tones drop a final full
// stop (not after an abbreviation) and the comma after a leading greeting.

#include "core/Chars.h"
#include "core/KeepCasing.h"
#include "core/NaturalLanguage.h"
#include "core/StyleOptions.h"
#include "core/Tokens.h"

#include <optional>
#include <vector>

namespace sorvane::core::ToneRules {

// Lower-case words after which a full stop does not end a sentence ("etc", "z.b").
const Chars::WordSet& abbreviations();
// Leading words after which the casual tones drop the comma ("hey", "bonjour").
const Chars::WordSet& greetings();

// Runs Casing::apply, then the tone's punctuation rules.
void apply(std::vector<Tok>& tokens, Tone tone, std::optional<StyleLanguage> language,
           const KeepCasing& keepCasing, const NaturalLanguage& nl);

} // namespace sorvane::core::ToneRules
