#pragma once
// The user's dictionary applied to a text: every sounds-like variant (and the word itself, in any
// casing) is replaced by the entry's spelling, matching whole words separated only by whitespace.

#include "core/DictionaryEntry.h"

#include <unicode/unistr.h>
#include <vector>

namespace sorvane::core::Vocabulary {

icu::UnicodeString apply(const icu::UnicodeString& text, const std::vector<DictionaryEntry>& entries);

} // namespace sorvane::core::Vocabulary
