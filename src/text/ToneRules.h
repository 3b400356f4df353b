#pragma once
// The punctuation differences between tones, applied after casing: the casual tones drop a final full
// stop (not after an abbreviation) and the comma after a leading greeting.

#include "text/Chars.h"
#include "text/KeepCasing.h"
#include "text/NaturalLanguage.h"
#include "text/StyleOptions.h"
#include "text/Tokens.h"

#include <optional>
#include <vector>

namespace sorvane::text::ToneRules {

// Leading words after which the casual tones drop the comma ("hey", "bonjour").
const Chars::WordSet& greetings();

// Runs Casing::apply, then the tone's punctuation rules.
void apply(std::vector<Tok>& tokens, Tone tone, std::optional<StyleLanguage> language,
           const KeepCasing& keepCasing, const NaturalLanguage& nl);

} // namespace sorvane::text::ToneRules
