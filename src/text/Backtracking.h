#pragma once
// Spoken self-corrections: "Let's meet on Monday, no wait, Tuesday" keeps only "Tuesday", and in
// English "Send it Monday. Scratch that. Send it Tuesday." drops the scratched sentence. A correction
// is applied only when the repair is a number, weekday or month (or a preposition followed by one)
// and an item of the same kind stands within the last four words before the marker.

#include "text/Chars.h"
#include "text/StyleOptions.h"
#include "text/Tokens.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace sorvane::text {

class TokenBuffer;

namespace Backtracking {

// The kind of a word, pairing a correction with what it corrects.
enum class Kind { number, weekday, month, name };

// A spoken marker: lower-case words.
using Marker = std::vector<icu::UnicodeString>;

// The correction markers of a language, in the order they are tried.
const std::vector<Marker>& markers(StyleLanguage language);
// The English "scratch that".
const Marker& scratchThat();
const Chars::WordSet& prepositions(StyleLanguage language);

// The index after the marker matched at p (one comma allowed between its words), or none.
std::optional<std::size_t> matchMarker(const TokenList& tokens, std::size_t p, const Marker& marker);
std::optional<std::size_t> matchMarker(const TokenBuffer& tokens, std::size_t p, const Marker& marker);

// The kind of word i, or none. In English a weekday or month needs its capital ("May", not "may").
std::optional<Kind> kind(const TokenList& tokens, std::size_t i, StyleLanguage language);
std::optional<Kind> kind(const TokenBuffer& tokens, std::size_t i, StyleLanguage language);

// Up to four word indices before the marker at m, nearest first, never crossing a sentence end.
std::vector<std::size_t> candidates(const TokenList& tokens, std::size_t marker);
std::vector<std::size_t> candidates(const TokenBuffer& tokens, std::size_t marker);

// Where the taken-back part begins for the marker at `marker` and the repair at `repair`, or none.
std::optional<std::size_t> reparandum(const TokenList& tokens, std::size_t marker, std::size_t repair,
                                      StyleLanguage language);
std::optional<std::size_t> reparandum(const TokenBuffer& tokens, std::size_t marker, std::size_t repair,
                                      StyleLanguage language);

// Applies a correction whose marker begins at p; gives whether it deleted something.
bool applyCorrection(TokenList& tokens, std::size_t p, StyleLanguage language);
bool applyCorrection(TokenBuffer& tokens, std::size_t p, StyleLanguage language);

// English only: deletes the sentence before a "scratch that" sentence beginning at p, with the marker.
bool applyScratchThat(TokenList& tokens, std::size_t p, StyleLanguage language);
bool applyScratchThat(TokenBuffer& tokens, std::size_t p, StyleLanguage language);

} // namespace Backtracking

} // namespace sorvane::text
