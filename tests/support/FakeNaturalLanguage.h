/*
 * Answers language questions from one settable hypothesis, empty until a test fills it, and treats
 * every word as known whatever the text.
 */
#pragma once
// A natural-language recogniser with fixed answers, for unit tests of the text rules.

#include "core/NaturalLanguage.h"

#include <optional>

namespace testsupport {

class FakeNaturalLanguage : public sorvane::core::NaturalLanguage {
public:
    std::optional<sorvane::core::LanguageHypothesis> best;
    // Mutable because the recogniser's methods are const; dominantLanguage leaves it unchanged.
    mutable int calls = 0;

    std::optional<sorvane::core::LanguageHypothesis> bestLanguage(const icu::UnicodeString&) const override {
        ++calls;
        return best;
    }
    std::optional<std::string> dominantLanguage(const icu::UnicodeString&) const override {
        return best ? std::optional<std::string>(best->code) : std::nullopt;
    }
    std::unique_ptr<sorvane::core::Tagger> tagger(const icu::UnicodeString&,
                                                  sorvane::core::TagScheme) const override {
        // No tagger at all, so code under test must cope with null.
        return nullptr;
    }
    bool isKnownWord(const icu::UnicodeString&) const override { return true; }
};

} // namespace testsupport
