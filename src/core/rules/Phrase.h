#pragma once
// One replacement rule of Words::replace: the lower-cased words to match and the text written instead.

#include <unicode/unistr.h>
#include <vector>

namespace sorvane::core {

struct Phrase {
    std::vector<icu::UnicodeString> keys; // lower-cased words, as Words::keys gives them
    icu::UnicodeString replacement;

    bool operator==(const Phrase&) const = default;
};

} // namespace sorvane::core
