#pragma once
// The history's search: whether a text contains the query, ignoring case under the user's locale (full
// Unicode case folding, with the dotted and dotless i of Turkish and Azeri) and comparing canonically
// equivalent spellings as equal.

#include <cstdint>
#include <string>
#include <string_view>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace sorvane::core {

class HistorySearch {
public:
    // The query is trimmed of spaces and tabs at both ends.
    HistorySearch(std::string_view query, const icu::Locale& locale);

    // Whether nothing was left of the query, so everything matches.
    bool matchesEverything() const { return folded_.isEmpty(); }
    // Whether the UTF-8 text contains the query.
    bool matches(std::string_view text) const;
    // Whether every text this search matches is matched by the earlier one too (its folded query lies
    // within this one's), so this search need only look at the earlier one's matches.
    bool narrows(const HistorySearch& earlier) const;

private:
    icu::UnicodeString fold(std::string_view text) const;

    std::uint32_t foldOptions_;
    icu::UnicodeString folded_;
    std::string asciiQuery_; // the folded query when it is ASCII (and the locale folds ASCII plainly)
};

} // namespace sorvane::core
