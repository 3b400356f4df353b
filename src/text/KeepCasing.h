#pragma once
// The set of words (exact case) whose capitals no rule may change. Words are kept in canonical
// composition so that a look-up honours canonical equivalence while staying case-sensitive.

#include "text/Chars.h"

#include <initializer_list>
#include <unicode/unistr.h>
#include <unordered_set>

namespace sorvane::text {

class KeepCasing {
public:
    KeepCasing() = default;
    KeepCasing(std::initializer_list<icu::UnicodeString> words) {
        for (const auto& w : words)
            insert(w);
    }
    void insert(const icu::UnicodeString& word) { words_.insert(Chars::exactKey(word)); }
    // Case-sensitive; "é" and "e" with a combining acute are the same.
    bool contains(const icu::UnicodeString& word) const {
        return !words_.empty() && words_.count(Chars::exactKey(word)) != 0;
    }
    bool empty() const { return words_.empty(); }
    std::size_t size() const { return words_.size(); }
    const std::unordered_set<icu::UnicodeString, Chars::StringHash>& words() const { return words_; }
    bool operator==(const KeepCasing&) const = default;

private:
    std::unordered_set<icu::UnicodeString, Chars::StringHash> words_;
};

} // namespace sorvane::text
