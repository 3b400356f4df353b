/*
 * Answers language queries from values a test sets up through chained calls, ignoring the text for
 * everything but tagging. A tagger made here keeps its own copy of the text but looks words up in
 * the maps of the object that created it. Each lookup widens the asked offset to the whole word
 * around it and then needs an exact match. The counters let a test check how often the code under
 * test asked for work.
 */
#pragma once
// The one natural-language stand-in of the unit tests, with fixed answers: one language hypothesis (English
// unless told otherwise), one dominant language, and word classes and name types looked up by the exact
// word at the asked offset. It counts the recognitions and the taggers it is asked for.

#include "text/NaturalLanguage.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace sorvane::testing {

class FixedLanguage : public text::NaturalLanguage {
public:
    std::optional<text::LanguageHypothesis> best = text::LanguageHypothesis{"en", 0.99};
    std::optional<std::string> dominant = "en";
    std::map<icu::UnicodeString, text::LexicalClass> classes;
    std::map<icu::UnicodeString, text::NameType> names;
    mutable int taggersCreated = 0;
    mutable int recognitions = 0;

    // Sets both answers together so that they agree; assign the fields directly for a text whose
    // best hypothesis and dominant language differ.
    FixedLanguage& speaking(const std::string& code) {
        best = text::LanguageHypothesis{code, 0.99};
        dominant = code;
        return *this;
    }
    // Clears both answers, as for a text whose language cannot be told.
    FixedLanguage& unknownLanguage() {
        best.reset();
        dominant.reset();
        return *this;
    }
    // The key is matched as written, case included: a class given for "run" does not apply to
    // "Run". Setting the same word again replaces its class.
    FixedLanguage& word(const char* w, text::LexicalClass c) {
        classes[icu::UnicodeString::fromUTF8(w)] = c;
        return *this;
    }
    FixedLanguage& name(const char* w, text::NameType t) {
        names[icu::UnicodeString::fromUTF8(w)] = t;
        return *this;
    }

    std::optional<text::LanguageHypothesis> bestLanguage(const icu::UnicodeString&) const override {
        ++recognitions;
        return best;
    }
    std::optional<std::string> dominantLanguage(const icu::UnicodeString&) const override { return dominant; }
    bool isKnownWord(const icu::UnicodeString&) const override { return true; }

    std::unique_ptr<text::Tagger> tagger(const icu::UnicodeString& text,
                                         text::TagScheme scheme) const override {
        ++taggersCreated;
        // The tagger refers back to this object, so it must not outlive it. Words added after its
        // creation are still found.
        return std::make_unique<FixedTagger>(*this, text, scheme);
    }

private:
    class FixedTagger : public text::Tagger {
    public:
        FixedTagger(const FixedLanguage& owner, const icu::UnicodeString& text, text::TagScheme scheme)
            : owner_(owner), text_(text), scheme_(scheme) {}

        std::optional<text::LexicalClass> lexicalClass(std::int32_t offset) const override {
            // A tagger answers only for the scheme it was created with, so asking the wrong one
            // gives nothing even for a listed word.
            if (scheme_ != text::TagScheme::lexicalClass) return std::nullopt;
            auto it = owner_.classes.find(wordAt(offset));
            return it == owner_.classes.end() ? std::nullopt : std::optional(it->second);
        }
        std::optional<text::NameType> nameType(std::int32_t offset) const override {
            if (scheme_ != text::TagScheme::nameType) return std::nullopt;
            auto it = owner_.names.find(wordAt(offset));
            return it == owner_.names.end() ? std::nullopt : std::optional(it->second);
        }

    private:
        // Apostrophes, straight or curly, and hyphens join a word, so "don't" and "well-known"
        // must be registered whole.
        static bool inWord(char16_t c) { return u_isalnum(c) || c == u'\'' || c == u'\u2019' || c == u'-'; }
        icu::UnicodeString wordAt(std::int32_t offset) const {
            if (offset < 0 || offset >= text_.length() || !inWord(text_.charAt(offset))) return {};
            std::int32_t start = offset, end = offset;
            while (start > 0 && inWord(text_.charAt(start - 1)))
                --start;
            while (end < text_.length() && inWord(text_.charAt(end)))
                ++end;
            return icu::UnicodeString(text_, start, end - start);
        }

        const FixedLanguage& owner_;
        icu::UnicodeString text_;
        text::TagScheme scheme_;
    };
};

} // namespace sorvane::testing
