#pragma once
// Small text helpers shared by the recogniser and the tagger.

#include <cstdint>
#include <string>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::nlp {

// Lower case without locale tailoring; typographic apostrophes become "'".
icu::UnicodeString foldWord(const icu::UnicodeString& word);
std::string foldWordUtf8(const icu::UnicodeString& word);

// One word of a text: its UTF-16 range and its text as written.
struct WordSpan {
    std::int32_t start = 0;
    std::int32_t end = 0;
    icu::UnicodeString text; // a copy: it does not refer to the text it came from
};

// The words of a text, read as the text library's tokens read them (whole characters, text/Chars.h:
// wordEnd), joined by an apostrophe, a hyphen or (between digits) a point or comma that stands between
// two of them ("let's", "après-midi", "3.5"). Unlike the style tokens, "a@b.c" and "5:30" are several
// words here: the lexicons know words, not addresses or times.
std::vector<WordSpan> splitWords(const icu::UnicodeString& text);

bool startsUpper(const icu::UnicodeString& word);
bool isAllDigits(const icu::UnicodeString& word);

} // namespace sorvane::nlp
