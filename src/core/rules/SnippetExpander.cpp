/*
 * Replaces spoken cues by their expansions and judges whether a cue is a good one. Compiled turns
 * each snippet into word keys and a replacement. Its apply first tests whether the whole text is
 * just one cue, and otherwise hands the phrases to Words::replace with the tests defined here for
 * gaps, following marks and line breaks. problem judges a cue by the same word keys.
 */
#include "core/rules/SnippetExpander.h"

#include "core/rules/Words.h"
#include "text/Chars.h"
#include "text/Utf8.h"

#include <unicode/uchar.h>

namespace sorvane::core::SnippetExpander {

// problem compares these with joined word keys, so an entry must be lower case with single blanks.
// A list shorter than the declared size would end in null pointers.
const std::array<const char*, 28> commonPhrases = {
    "thank you",      "thanks a lot", "of course", "by the way", "in the morning", "in the afternoon",
    "in the evening", "i think",      "you know",  "as well",    "right now",      "next week",
    "last week",      "let me know",  "see you",   "talk soon",  "no problem",     "at the end",
    "for example",    "i mean",       "kind of",   "sort of",    "a lot",          "good morning",
    "good night",     "all right",    "of the",    "in the",
};

namespace {

bool isWhitespaceOrPunctuation(const icu::UnicodeString& text) {
    for (std::int32_t i = 0, n = text.length(); i < n;) {
        const UChar32 c = text.char32At(i);
        if (!text::Chars::isWhitespace(c) && !text::Chars::isPunctuation(c)) return false;
        i += U16_LENGTH(c);
    }
    return true;
}

bool hasLineFeed(const icu::UnicodeString& text) {
    return text.indexOf(u'\n') >= 0;
}

// After an expansion "Best, Ann." a comma that followed the cue is dropped, so the result does not
// read "Ann.,". The empty test must come before the look at the last character.
bool dropsNext(const icu::UnicodeString& expansion) {
    if (hasLineFeed(expansion)) return true;
    if (expansion.isEmpty()) return false;
    const char16_t last = expansion.charAt(expansion.length() - 1);
    return last == u'.' || last == u'!' || last == u'?';
}

} // namespace

std::string_view description(CueProblem problem) {
    return problem == CueProblem::tooShort ? tooShortMessage : commonPhraseMessage;
}

// A full stop is not among the marks, so a cue does not match across the end of a sentence.
bool cueGap(const icu::UnicodeString& gap) {
    static const icu::UnicodeString marks = text::Chars::u(",;:-\u2013\u2014");
    for (std::int32_t i = 0, n = gap.length(); i < n;) {
        const UChar32 c = gap.char32At(i);
        if (!text::Chars::isWhitespace(c) && marks.indexOf(c) < 0) return false;
        i += U16_LENGTH(c);
    }
    return true;
}

icu::UnicodeString apply(const icu::UnicodeString& text, const std::vector<Snippet>& snippets) {
    return Compiled(snippets).apply(text);
}

// A cue without words gets an empty key list, which neither way of matching in apply can match.
Compiled::Compiled(const std::vector<Snippet>& snippets) {
    phrases_.reserve(snippets.size());
    for (const auto& snippet : snippets)
        phrases_.push_back(
            {Words::keys(text::Utf8::decode(snippet.cue)), text::Utf8::decode(snippet.expansion)});
}

icu::UnicodeString Compiled::apply(const icu::UnicodeString& text) const {
    if (phrases_.empty()) return text;
    const std::vector<Words::Token> words = Words::tokens(text);
    // With the cue "my address", the utterance "My address." becomes the expansion alone: the
    // marks around the words go too, whatever the expansion ends in.
    if (!words.empty() && isWhitespaceOrPunctuation(icu::UnicodeString(text, 0, words.front().start)) &&
        isWhitespaceOrPunctuation(icu::UnicodeString(text, words.back().end))) {
        bool gapsPass = true;
        for (std::size_t i = 1; i < words.size() && gapsPass; ++i)
            gapsPass = cueGap(icu::UnicodeString(text, words[i - 1].end, words[i].start - words[i - 1].end));
        if (gapsPass) {
            // The first snippet with these keys wins, as it does among equally long phrases in
            // Words::replace.
            for (const auto& phrase : phrases_) {
                if (phrase.keys.size() != words.size()) continue;
                bool same = true;
                for (std::size_t i = 0; i < words.size() && same; ++i)
                    same = phrase.keys[i] == words[i].key;
                if (same) return phrase.replacement;
            }
        }
    }
    return Words::replace(text, phrases_, cueGap, dropsNext, hasLineFeed);
}

// Punctuation and case don't count: "Of course!" is compared as "of course". A hyphenated word
// such as "e-mail" is one word and so too short.
std::optional<CueProblem> problem(std::string_view cue) {
    const auto keys = Words::keys(text::Utf8::decode(cue));
    if (keys.size() < 2) return CueProblem::tooShort;
    icu::UnicodeString joinedKeys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i) joinedKeys.append(u' ');
        joinedKeys.append(keys[i]);
    }
    for (const char* phrase : commonPhrases)
        if (joinedKeys == text::Chars::u(phrase)) return CueProblem::commonPhrase;
    return std::nullopt;
}

} // namespace sorvane::core::SnippetExpander
