#pragma once
// Accidental word repetitions ("the the"), collapsed to one word unless the word may legitimately
// appear twice in a row in the language ("I had had enough", "bye bye").

#include "text/Chars.h"
#include "text/StyleOptions.h"
#include "text/Tokens.h"

namespace sorvane::text {

class TokenBuffer;

namespace Stutters {

// The words of a language that may appear twice in a row, lower case, in table order.
const Chars::WordSet& validDoubles(StyleLanguage language);

// Removes the second of two equal letter-only words separated by exactly one blank.
void remove(TokenList& tokens, StyleLanguage language);
void remove(TokenBuffer& tokens, StyleLanguage language);

} // namespace Stutters

} // namespace sorvane::text
