// The rules' word tokenizer, phrase replacement and the dictionary.

#include "core/rules/Vocabulary.h"
#include "core/rules/Words.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

using namespace sorvane::core;
using namespace sorvane::text;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// Checks the steps from text to corrected text: Words finds the words and their lower-case keys,
// Words::replace swaps matching runs of keys, and Vocabulary applies dictionary entries in the
// same terms. The tests follow that order, so a fault in the tokenizer tends to show up in the
// first ones before it upsets the later ones.
std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& k : Words::keys(U(text)))
        out.push_back(S(k));
    return out;
}

DictionaryEntry entry(const std::string& word, std::vector<std::string> soundsLike = {}) {
    DictionaryEntry e;
    e.word = word;
    e.soundsLike = std::move(soundsLike);
    return e;
}

} // namespace

TEST(Words, KeysFollowTheWordPattern) {
    struct Case {
        std::string text;
        std::vector<std::string> keys;
    };
    // Apostrophes, straight or curly, and hyphens belong to a word only between its characters, so
    // "trailing-" loses its hyphen. A full stop or an underscore splits words. Keys are
    // lower-cased but not folded further: "ß" stays and doesn't become "ss".
    const Case cases[] = {
        {"rock'n'roll", {"rock'n'roll"}},
        {"E-Mail me", {"e-mail", "me"}},
        {"U.S.", {"u", "s"}},
        {"don\u2019t stop", {"don\u2019t", "stop"}},
        {"trailing- 'quoted' --dash", {"trailing", "quoted", "dash"}},
        {"", {}},
        {"...!?", {}},
        {"3D Stra\u00dfe", {"3d", "stra\u00dfe"}},
        {"\u00c9COLE", {"\u00e9cole"}},
        {"abc_def", {"abc", "def"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysOf(c.text), c.keys) << c.text;
}

TEST(Words, TokenRangesPointIntoTheText) {
    const auto tokens = Words::tokens(U("  Hi, \U0001F600 there"));
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].start, 2);
    // The end is exclusive, so "Hi" covers 2 to 4 and the comma is left out.
    EXPECT_EQ(tokens[0].end, 4);
    // Offsets count UTF-16 units, so the emoji takes two and "there" starts at 9. The substring
    // only borrows the temporary's text, so it has to be converted within this same expression.
    EXPECT_EQ(S(U("  Hi, \U0001F600 there").tempSubStringBetween(tokens[1].start, tokens[1].end)), "there");
}

TEST(Words, ReplaceCopiesEverythingElseExactly) {
    const std::vector<Phrase> phrases = {{{U("new"), U("york")}, U("NY")}};
    // The double space inside the match disappears with it, while the tab and the outer spaces are
    // kept.
    EXPECT_EQ(S(Words::replace(U("  from new  york, to\tnew york!  "), phrases, Words::whitespaceGap)),
              "  from NY, to\tNY!  ");
    EXPECT_EQ(S(Words::replace(U("new, york"), phrases, Words::whitespaceGap)), "new, york");
    EXPECT_EQ(S(Words::replace(U("text"), {}, Words::whitespaceGap)), "text");
    // A phrase without words matches nowhere, so it can't insert its text.
    EXPECT_EQ(S(Words::replace(U("text"), {{{}, U("x")}}, Words::whitespaceGap)), "text");
}

TEST(Vocabulary, AppliesEntries) {
    struct Case {
        const char* name;
        std::vector<DictionaryEntry> entries;
        std::string text;
        std::string expected;
    };
    const std::vector<DictionaryEntry> kubernetes = {entry("Kubernetes", {"cooper netties"})};
    // "C++" has only the key "c", so using it as its own variant would rewrite every plain "c".
    // When two entries share a key the later one wins, which gives "Beta". In the cycle, "q" gives
    // "p!", and four further steps alternate between "q!" and "p!" and end on "p!" again.
    const Case cases[] = {
        {"variant", kubernetes, "we use cooper netties", "we use Kubernetes"},
        {"word in other casing", kubernetes, "KUBERNETES rocks", "Kubernetes rocks"},
        {"variant in other casing", kubernetes, "Cooper Netties.", "Kubernetes."},
        {"punctuation between words", kubernetes, "cooper, netties", "cooper, netties"},
        {"line break is whitespace", kubernetes, "cooper\nnetties", "Kubernetes"},
        {"part of a longer word", kubernetes, "cooper nettiesx", "cooper nettiesx"},
        {"longer key list wins",
         {entry("New York", {"new york"}), entry("New York City", {"new york city"})},
         "in new york city and new york",
         "in New York City and New York"},
        {"equal length in entry order",
         {entry("Alpha", {"al fa"}), entry("Beta", {"al fa"})},
         "al fa",
         "Beta"},
        {"GPT and ChatGPT",
         {entry("GPT"), entry("ChatGPT", {"chat gpt"})},
         "ask chat gpt or gpt",
         "ask ChatGPT or GPT"},
        {"symbols are not their own variant",
         {entry("C++", {"see plus plus"}), entry(".NET", {"dot net"})},
         "c and net in see plus plus and dot net",
         "c and net in C++ and .NET"},
        {"blank word ignored", {entry("  ", {"hello"})}, "hello", "hello"},
        {"chains resolve to the last word",
         {entry("kube", {"cube"}), entry("Kubernetes", {"kube"})},
         "cube",
         "Kubernetes"},
        {"cycles stop after four steps", {entry("p!", {"q"}), entry("q!", {"p"})}, "q p", "p! q!"},
        {"no entries", {}, "Hello  there", "Hello  there"},
        {"multi-line text", kubernetes, "first\ncooper netties\n", "first\nKubernetes\n"},
        // A combining mark belongs to its letter: the whole decomposed word is replaced, no stray mark.
        {"decomposed word", {entry("Zo\u00eb", {"zoe"})}, "zoe\u0308 and zoe", "Zo\u00eb and Zo\u00eb"},
        {"decomposed variant", {entry("Jos\u00e9", {"ho s\u00e9"})}, "ho se\u0301 came", "Jos\u00e9 came"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(Vocabulary::apply(U(c.text), c.entries)), c.expected) << c.name;
}
