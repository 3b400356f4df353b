#pragma once
// How a user's edit of inserted text becomes learned corrections: the differing word runs between
// the two texts, each accepted only when it looks like a misheard word rather than rewording.

#include "text/Tokens.h"

#include <functional>
#include <optional>
#include <string>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::core {

// One misheard run of words and the user's spelling of it.
struct CorrectionFix {
    std::string heard;   // UTF-8, the words as inserted
    std::string written; // UTF-8, the words as the user corrected them

    bool operator==(const CorrectionFix&) const = default;
};

namespace Corrections {

// A test on a lower-cased word.
using WordTest = std::function<bool(const icu::UnicodeString&)>;

// The fixes between inserted and edited text: empty when nothing differs, when more than three runs
// differ, or when any run is not a learnable fix (all or nothing). isKnownWord: is the word spelled
// correctly; isLowercaseWord (optional): is it a dictionary word normally written in lower case.
std::vector<CorrectionFix> fixes(const icu::UnicodeString& inserted, const icu::UnicodeString& edited,
                                 const WordTest& isKnownWord, const WordTest& isLowercaseWord = {});

// Whether one differing run (heard tokens against written tokens) is a learnable fix.
std::optional<CorrectionFix> check(const text::TokenList& heard, const text::TokenList& written,
                                   const WordTest& isKnownWord, const WordTest& isLowercaseWord = {});

// A rough phonetic key: letters and digits lower-cased, common spellings of one sound unified, runs
// of one character collapsed ("cooper netties" gives "kupernetis").
icu::UnicodeString soundKey(const icu::UnicodeString& text);

// The Levenshtein distance over code points.
std::size_t distance(const icu::UnicodeString& a, const icu::UnicodeString& b);

} // namespace Corrections

} // namespace sorvane::core
