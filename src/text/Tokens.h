#pragma once
// The lossless token list every text rule edits: words and single other characters, each remembering
// the whitespace that stood before it, joined back into text after the rules have run.

#include <array>
#include <cstddef>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::text {

class TokenBuffer;

// One token of a transcript.
struct Tok {
    icu::UnicodeString text;  // never empty when produced by Tokens::split
    bool isWord = false;      // a word (letters, digits, inner joiners) or a single other character
    icu::UnicodeString space; // the whitespace directly before the token, as it stood; may be empty

    // Field by field; texts compare by canonical equivalence.
    bool operator==(const Tok& other) const;
};

using TokenList = std::vector<Tok>;

namespace Tokens {

// The characters that may join two word parts into one word.
inline constexpr std::array<char16_t, 7> joiners = {u'\'', u'\u2019', u'-', u'.', u'@', u'_', u':'};

// Splits text into tokens. Whitespace after the last token is dropped. An address, a path and a number
// with its separators are one word each (text/Atoms.h).
TokenList split(const icu::UnicodeString& text);
// Rebuilds text: the first token's text, then each following token's space and text.
icu::UnicodeString join(const TokenList& tokens);
// Upper-cases the first letter of the token, unless a later character is already uppercase
// ("iPhone") or the token is an address or path; a leading "ij" becomes "IJ".
void capitalize(Tok& token);
// Deletes tokens [start, end) and repairs the spacing of the token that follows the gap; a removed
// sentence-initial capital passes to the following word.
void remove(TokenList& tokens, std::size_t start, std::size_t end);
// Whether token i begins a sentence or a line.
bool atSentenceStart(const TokenList& tokens, std::size_t i);

// The same two edits on a gap buffer (core/TokenBuffer.h), for passes that delete while scanning.
void remove(TokenBuffer& tokens, std::size_t start, std::size_t end);
bool atSentenceStart(const TokenBuffer& tokens, std::size_t i);

// Whether the token is the non-word with exactly this one character.
bool isMark(const Tok& token, char16_t mark);
// Whether the token is one of the non-words ".", "?", "!", "…".
bool isSentenceEnd(const Tok& token);
// Whether the token is a web address, e-mail address or file path (text/Atoms.h), whose letters no
// rule re-cases.
bool isAddress(const Tok& token);
// Whether the text holds a line break.
bool hasLineBreak(const icu::UnicodeString& space);

} // namespace Tokens

} // namespace sorvane::text
