#pragma once
// A natural-language stand-in with fixed answers for the casing and formatting tests: one language
// hypothesis, one dominant language, and word classes and name types looked up by the exact word at
// the asked offset. It counts the taggers it creates.

#include "core/NaturalLanguage.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace sorvane::core::testing {

class FixedLanguage : public NaturalLanguage {
public:
    std::optional<LanguageHypothesis> best = LanguageHypothesis{"en", 0.99};
    std::optional<std::string> dominant = "en";
    std::map<icu::UnicodeString, LexicalClass> classes;
    std::map<icu::UnicodeString, NameType> names;
    mutable int taggersCreated = 0;
    mutable int recognitions = 0;

    FixedLanguage& speaking(const std::string& code) {
        best = LanguageHypothesis{code, 0.99};
        dominant = code;
        return *this;
    }
    FixedLanguage& unknownLanguage() {
        best.reset();
        dominant.reset();
        return *this;
    }
    FixedLanguage& word(const char* w, LexicalClass c) {
        classes[icu::UnicodeString::fromUTF8(w)] = c;
        return *this;
    }
    FixedLanguage& name(const char* w, NameType t) {
        names[icu::UnicodeString::fromUTF8(w)] = t;
        return *this;
    }

    std::optional<LanguageHypothesis> bestLanguage(const icu::UnicodeString&) const override {
        ++recognitions;
        return best;
    }
    std::optional<std::string> dominantLanguage(const icu::UnicodeString&) const override { return dominant; }
    bool isKnownWord(const icu::UnicodeString&) const override { return true; }

    std::unique_ptr<Tagger> tagger(const icu::UnicodeString& text, TagScheme scheme) const override {
        ++taggersCreated;
        return std::make_unique<FixedTagger>(*this, text, scheme);
    }

private:
    class FixedTagger : public Tagger {
    public:
        FixedTagger(const FixedLanguage& owner, const icu::UnicodeString& text, TagScheme scheme)
            : owner_(owner), text_(text), scheme_(scheme) {}

        std::optional<LexicalClass> lexicalClass(std::int32_t offset) const override {
            if (scheme_ != TagScheme::lexicalClass) return std::nullopt;
            auto it = owner_.classes.find(wordAt(offset));
            return it == owner_.classes.end() ? std::nullopt : std::optional(it->second);
        }
        std::optional<NameType> nameType(std::int32_t offset) const override {
            if (scheme_ != TagScheme::nameType) return std::nullopt;
            auto it = owner_.names.find(wordAt(offset));
            return it == owner_.names.end() ? std::nullopt : std::optional(it->second);
        }

    private:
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
        TagScheme scheme_;
    };
};

inline icu::UnicodeString u(const char* utf8) {
    return icu::UnicodeString::fromUTF8(utf8);
}
inline std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    return s.toUTF8String(out);
}

} // namespace sorvane::core::testing
