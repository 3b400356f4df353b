/*
 * Checks how spoken enumerations become numbered lines. Text is first split into tokens;
 * Lists::marker recognises a number announcement at a token index, Lists::digit and Lists::number
 * read its value, Lists::text trims the words between markers, and Lists::format joins these into
 * a heading and items or returns nothing. An empty result means that the text should stay as
 * spoken, so the tests check refusals as closely as successes.
 */
#include "support/FixedLanguage.h"
#include "support/TextSupport.h"
#include "text/Lists.h"
#include "text/Tokens.h"

#include <gtest/gtest.h>
#include <optional>

using namespace sorvane::text;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// Passes the empty optional through, so that a refused list cannot be mistaken for one that came
// out as an empty string.
std::optional<std::string> formatted(const char* text, StyleLanguage language) {
    auto list = Lists::format(Tokens::split(U(text)), language);
    if (!list) return std::nullopt;
    return S(*list);
}

} // namespace

// In "We need: one, milk, two, eggs, three, bread" the markers count 1, 2, 3, which is enough for
// cardinals. The words before the first marker become the heading, the commas around each item go,
// and each item gets a capital. Ordinal and "number one" runs need just two markers.
TEST(Lists, FormatsOnlyCleanUnambiguousRuns) {
    struct Case {
        const char* text;
        StyleLanguage language;
        std::optional<const char*> expected; // none: left as spoken
    } cases[] = {
        {"Shopping: first apples, second pears, third plums.", StyleLanguage::en,
         "Shopping:\n1. Apples\n2. Pears\n3. Plums"},
        {"We need: one, milk, two, eggs, three, bread", StyleLanguage::en,
         "We need:\n1. Milk\n2. Eggs\n3. Bread"},
        // A cardinal run needs three markers.
        {"We need: one, milk, two, eggs", StyleLanguage::en, std::nullopt},
        // The second marker follows a word, so the run has one marker.
        {"first apples second pears", StyleLanguage::en, std::nullopt},
        {"Tasks: number one call Bob, number two email Ann", StyleLanguage::en,
         "Tasks:\n1. Call Bob\n2. Email Ann"},
        {"Tasks: number 1 call Bob, number 2 email Ann", StyleLanguage::en,
         "Tasks:\n1. Call Bob\n2. Email Ann"},
        {"Einkauf: 1. Milch, 2. Eier", StyleLanguage::de, "Einkauf:\n1. Milch\n2. Eier"},
        // In English the digits are cardinals, and two are not enough.
        {"Einkauf: 1. Milch, 2. Eier", StyleLanguage::en, std::nullopt},
        {"Plan: 1, wake, 2, eat, 3, sleep", StyleLanguage::en, "Plan:\n1. Wake\n2. Eat\n3. Sleep"},
        // A marker saying 1 again stops the run; its words stay in the last item.
        {"first apples, second pears, first again", StyleLanguage::en, "1. Apples\n2. Pears, first again"},
        {"first apples, second pears, third plums, second bananas", StyleLanguage::en,
         "1. Apples\n2. Pears\n3. Plums, second bananas"},
        {"First apples, second pears", StyleLanguage::en, "1. Apples\n2. Pears"},
        // A later marker of another kind saying the next number makes the end ambiguous.
        {"first apples, second pears, three plums", StyleLanguage::en, std::nullopt},
        // Markers of another type are passed over while building.
        {"first apples, two, second pears", StyleLanguage::en, "1. Apples, two\n2. Pears"},
        // No marker says 1.
        {"second pears, third plums", StyleLanguage::en, std::nullopt},
        // A too-short run is final: no later "1" is tried.
        {"one apple, first pears, second plums", StyleLanguage::en, std::nullopt},
        // An item with no word in it spoils the list.
        {"first, second pears", StyleLanguage::en, std::nullopt},
        {"Courses : premièrement pain, deuxièmement lait", StyleLanguage::fr, "Courses:\n1. Pain\n2. Lait"},
        {"Liste: erstens Brot, zweitens Milch, drittens Käse?", StyleLanguage::de,
         "Liste:\n1. Brot\n2. Milch\n3. Käse?"},
        {"Note: firstly it works! Secondly it is fast", StyleLanguage::en,
         "Note:\n1. It works!\n2. It is fast"},
    };
    for (const auto& c : cases) {
        const auto got = formatted(c.text, c.language);
        if (c.expected) {
            // Must be an ASSERT: the next line dereferences the result, which is undefined for an
            // empty optional.
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, *c.expected) << c.text;
        } else {
            EXPECT_FALSE(got.has_value()) << c.text << " gave " << got.value_or("");
        }
    }
}

// A Marker holds the index of its first token, the index just past its last one, the number and
// the kind. "so, 3rd" splits into three tokens, so its marker is 2, 3, 3; "numéro dix" uses two
// tokens and gives 0, 2, 10. An opening bracket does not count as punctuation that admits a
// marker. Bare digits also need a comma or period after them, which is why "3 apples", "3!" and
// "3" give none while "Ten" alone is accepted. In German the period turns the digit into an
// ordinal.
TEST(Lists, MarkersAreSaidAtTheStartOrAfterPunctuation) {
    struct Case {
        const char* text;
        std::size_t index;
        StyleLanguage language;
        std::optional<Lists::Marker> expected;
    } cases[] = {
        {"first apples", 0, StyleLanguage::en, Lists::Marker{0, 1, 1, Lists::MarkerType::ordinal}},
        {"so, 3rd", 2, StyleLanguage::en, Lists::Marker{2, 3, 3, Lists::MarkerType::ordinal}},
        {"so first", 1, StyleLanguage::en, std::nullopt},
        {"(first", 1, StyleLanguage::en, std::nullopt},
        {"Nummer 2", 0, StyleLanguage::de, Lists::Marker{0, 2, 2, Lists::MarkerType::numbered}},
        {"numéro dix", 0, StyleLanguage::fr, Lists::Marker{0, 2, 10, Lists::MarkerType::numbered}},
        {"number eleven", 0, StyleLanguage::en, std::nullopt},
        {"Ten", 0, StyleLanguage::en, Lists::Marker{0, 1, 10, Lists::MarkerType::cardinal}},
        {"3.", 0, StyleLanguage::de, Lists::Marker{0, 1, 3, Lists::MarkerType::ordinal}},
        {"3,", 0, StyleLanguage::de, Lists::Marker{0, 1, 3, Lists::MarkerType::cardinal}},
        {"3.", 0, StyleLanguage::en, Lists::Marker{0, 1, 3, Lists::MarkerType::cardinal}},
        {"3!", 0, StyleLanguage::en, std::nullopt},
        {"3 apples", 0, StyleLanguage::en, std::nullopt},
        {"3", 0, StyleLanguage::en, std::nullopt},
        // German ordinals are not English ones.
        {"erstens", 0, StyleLanguage::en, std::nullopt},
    };
    for (const auto& c : cases) {
        // The index counts tokens, not characters, and punctuation takes up an index of its own.
        EXPECT_EQ(Lists::marker(Tokens::split(U(c.text)), c.index, c.language), c.expected)
            << c.text << " at " << c.index;
    }
}

// A digit is read from numerals alone, whatever the script, while a number also accepts the words
// of the given language in either case. Leading zeros do not matter, so "007" is 7, but values
// outside 1 to 10 and fractions give nothing.
TEST(Lists, DigitsAndNumberWordsReadOneToTen) {
    struct Case {
        const char* word;
        std::optional<int> digit;
        std::optional<int> number; // in English
    } cases[] = {
        {"1", 1, 1},
        {"10", 10, 10},
        {"0", std::nullopt, std::nullopt},
        {"11", std::nullopt, std::nullopt},
        {"007", 7, 7},
        {"\u00BD", std::nullopt, std::nullopt},
        {"\u0663", 3, 3}, // Arabic-Indic three
        {"three", std::nullopt, 3},
        {"Seven", std::nullopt, 7},
        {"3.5", std::nullopt, std::nullopt},
        {"eleven", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto tokens = Tokens::split(U(c.word));
        // Only the first token is read below, so the word must not split. "3.5" stays whole
        // because its point joins the digits; if it were split, the 3 would be read as a valid
        // number.
        ASSERT_EQ(tokens.size(), 1u) << c.word;
        EXPECT_EQ(Lists::digit(tokens[0]), c.digit) << c.word;
        EXPECT_EQ(Lists::number(tokens[0], StyleLanguage::en), c.number) << c.word;
    }
    // Number words are looked up per language, so German and French need their own checks.
    EXPECT_EQ(Lists::number(Tokens::split(U("fünf"))[0], StyleLanguage::de), 5);
    EXPECT_EQ(Lists::number(Tokens::split(U("dix"))[0], StyleLanguage::fr), 10);
}

// The range is half-open and the last argument asks for a capital. From the eight tokens here the
// leading comma and colon and the trailing semicolon and period are dropped, while the inner comma
// and the question mark stay.
TEST(Lists, ItemTextDropsEdgePunctuationOnly) {
    const auto tokens = Tokens::split(U(", : apples, pears? ;."));
    EXPECT_EQ(S(*Lists::text(tokens, 0, tokens.size(), true)), "Apples, pears?");
    EXPECT_EQ(S(*Lists::text(tokens, 0, tokens.size(), false)), "apples, pears?");
    // Trimming leaves nothing of an item made of punctuation alone, and the result is then empty
    // rather than an empty string.
    EXPECT_FALSE(Lists::text(Tokens::split(U(", ; .")), 0, 3, true).has_value());
    // Token 2 is the word "apples", so this shows that an empty range yields nothing even when it
    // points at a word.
    EXPECT_FALSE(Lists::text(tokens, 2, 2, true).has_value());
}
