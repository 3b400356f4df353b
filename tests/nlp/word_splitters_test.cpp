// The three word splitters — the style rules' tokens, the user's rules' words and the tagger's words —
// read characters the same way and differ only in what joins two parts of a word.
#include "core/rules/Words.h"
#include "nlp/Text.h"
#include "support/TextSupport.h"
#include "text/Tokens.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using sorvane::testing::S;
using sorvane::testing::U;

namespace {

std::vector<std::string> tokWords(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& tok : sorvane::text::Tokens::split(U(text)))
        if (tok.isWord) out.push_back(S(tok.text));
    return out;
}

std::vector<std::string> ruleWords(const std::string& text) {
    const icu::UnicodeString u = U(text);
    std::vector<std::string> out;
    for (const auto& word : sorvane::core::Words::tokens(u))
        out.push_back(S(icu::UnicodeString(u, word.start, word.end - word.start)));
    return out;
}

std::vector<std::string> taggerWords(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& word : sorvane::nlp::splitWords(U(text)))
        out.push_back(S(word.text));
    return out;
}

using Words = std::vector<std::string>;

} // namespace

TEST(WordSplitters, AgreeOnCharactersAndDifferOnlyInJoiners) {
    struct Case {
        std::string text;
        Words tok, rules, tagger;
    } cases[] = {
        // A combining mark stays with its letter in all three (the rules' words used to stop before it).
        {"zoe\u0308 said", {"zoe\u0308", "said"}, {"zoe\u0308", "said"}, {"zoe\u0308", "said"}},
        {"e-mail rock'n'roll l\u2019\u00e9t\u00e9",
         {"e-mail", "rock'n'roll", "l\u2019\u00e9t\u00e9"},
         {"e-mail", "rock'n'roll", "l\u2019\u00e9t\u00e9"},
         {"e-mail", "rock'n'roll", "l\u2019\u00e9t\u00e9"}},
        // Style tokens keep abbreviations whole; the others split them.
        {"U.S. plans", {"U.S", "plans"}, {"U", "S", "plans"}, {"U", "S", "plans"}},
        // Addresses and times are atoms to the style tokens and the rules' words; the tagger's lexicons
        // know words, so it splits them.
        {"mail a@b.com at 5:30",
         {"mail", "a@b.com", "at", "5:30"},
         {"mail", "a@b.com", "at", "5:30"},
         {"mail", "a", "b", "com", "at", "5", "30"}},
        // All three read a decimal or grouped number as one word.
        {"3.5 or 1,000", {"3.5", "or", "1,000"}, {"3.5", "or", "1,000"}, {"3.5", "or", "1,000"}},
        {"", {}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokWords(c.text), c.tok) << c.text;
        EXPECT_EQ(ruleWords(c.text), c.rules) << c.text;
        EXPECT_EQ(taggerWords(c.text), c.tagger) << c.text;
    }
}
