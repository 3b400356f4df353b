#pragma once
// UTF-8 at the edges of the text library: conversion to and from ICU strings, and trimming at code-point
// boundaries. Invalid bytes are never trimmed: they count as ordinary characters, so nothing of a
// damaged text is silently lost.

#include <string>
#include <string_view>
#include <unicode/umachine.h>
#include <unicode/unistr.h>

namespace sorvane::text::Utf8 {

// The text as UTF-8 (unpaired surrogates become U+FFFD).
std::string encode(const icu::UnicodeString& text);
// UTF-8 as text (invalid bytes become U+FFFD).
icu::UnicodeString decode(std::string_view utf8);

// The text without the leading and trailing code points for which drop holds.
std::string trimmed(std::string_view utf8, bool (*drop)(UChar32));

// White space and line breaks (the Unicode White_Space property).
bool isWhitespaceOrNewline(UChar32 c);
// White space, line breaks, control and format characters (general categories Cc and Cf).
bool isWhitespaceOrControl(UChar32 c);

// The text with white space and line breaks trimmed from both ends.
inline std::string trimmedWhitespace(std::string_view utf8) {
    return trimmed(utf8, isWhitespaceOrNewline);
}

} // namespace sorvane::text::Utf8
