#pragma once
// Hesitation sounds ("um", "äh", "euh") and the English verbal fillers "like" and "you know", removed
// only where punctuation sets them off from the sentence ("We could, um, try" loses "um").

#include "text/Chars.h"
#include "text/StyleOptions.h"
#include "text/Tokens.h"

#include <cstddef>
#include <optional>

namespace sorvane::text {

class TokenBuffer;

namespace Fillers {

// Hesitation words of a language, lower case, in table order.
const Chars::WordSet& hesitations(StyleLanguage language);
// The language-neutral hesitations used when no language is known.
const Chars::WordSet& unmistakable();
// The union of the three languages' hesitations.
const Chars::WordSet& anyHesitation();

// Whether the token is a word that is a filler in the language (or an unmistakable one without a
// language; in French also the capital "E").
bool isFiller(const Tok& token, std::optional<StyleLanguage> language);

// Removes every filler run set off by punctuation.
void remove(TokenList& tokens, std::optional<StyleLanguage> language);
void remove(TokenBuffer& tokens, std::optional<StyleLanguage> language);

// Removes the run [start, end) with the punctuation that sets it off, if it is set off; with
// needsCommas only when a comma stands on both sides. Gives whether anything was removed.
bool removeSetOff(TokenList& tokens, std::size_t start, std::size_t end, bool needsCommas);
bool removeSetOff(TokenBuffer& tokens, std::size_t start, std::size_t end, bool needsCommas);

} // namespace Fillers

} // namespace sorvane::text
