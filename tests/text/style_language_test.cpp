/*
 * Checks how a text gets its style language and which words keep their capitals. Style::language
 * counts words, asks the recogniser only when there are enough, and accepts its best hypothesis if
 * it is sure and supported. Style::keepsCapital needs no recogniser: it judges the spelling of a
 * single word together with a caller's keep set.
 */
#include "support/FixedLanguage.h"
#include "support/TextSupport.h"
#include "text/Style.h"

#include <gtest/gtest.h>

using namespace sorvane::text;
using sorvane::testing::FixedLanguage;
using sorvane::testing::U;

TEST(StyleLanguage, FewerThanThreeWordsNeverAskTheRecogniser) {
    FixedLanguage nl;
    // With a hypothesis this sure, an empty result can come only from the word count. Punctuation
    // is not counted: "hello, there!" is still two words.
    nl.best = LanguageHypothesis{"en", 0.99};
    for (const char* text : {"", "   ", "hello there", "  hello\t\nthere  ", "hello, there!"}) {
        EXPECT_EQ(Style::language(U(text), nl), std::nullopt) << text;
    }
    EXPECT_EQ(nl.recognitions, 0);
    EXPECT_EQ(Style::language(U("hello there friend"), nl), StyleLanguage::en);
    EXPECT_EQ(nl.recognitions, 1);
}

// The confidence limit is inclusive: 0.8 is accepted and 0.79 is not. Certainty does not help an
// unsupported code such as "es".
TEST(StyleLanguage, MapsASureHypothesisOfASupportedLanguage) {
    struct Case {
        std::optional<LanguageHypothesis> best;
        std::optional<StyleLanguage> expected;
    } cases[] = {
        {LanguageHypothesis{"en", 0.95}, StyleLanguage::en},
        {LanguageHypothesis{"de", 0.8}, StyleLanguage::de},
        {LanguageHypothesis{"fr", 1.0}, StyleLanguage::fr},
        {LanguageHypothesis{"en", 0.79}, std::nullopt},
        {LanguageHypothesis{"es", 0.99}, std::nullopt},
        {LanguageHypothesis{"pl", 0.99}, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        FixedLanguage nl;
        nl.best = c.best;
        EXPECT_EQ(Style::language(U("this is a clear sentence"), nl), c.expected)
            << (c.best ? c.best->code : "none");
    }
}

// A capital stays for "I" and its contractions with either apostrophe, for two or more capitals,
// or for one capital beside a digit. "eCommerce" has one capital and no digit, so it fails, and
// "eBay" passes only through the keep set. A decomposed "Zoë" still matches the composed entry.
TEST(StyleKeepsCapital, CapitalsThatBelongToTheSpelling) {
    const KeepCasing keep{U("Sorvane"), U("Zoë"), U("eBay")};
    struct Case {
        std::string word;
        bool expected;
    } cases[] = {
        {"I", true},          {"I'm", true},       {"I’d", true},      {"Ich", false},     {"Mary", false},
        {"USA", true},        {"NASA", true},      {"McDonald", true}, {"iOS", true},      {"3D", true},
        {"B2b", true},        {"b2b", false},      {"Sorvane", true},  {"sorvane", false}, {"eBay", true},
        {"eCommerce", false}, {"Zoe\u0308", true}, {"ÉÉ", true},       {"Straße", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Style::keepsCapital(U(c.word), keep), c.expected) << c.word;
}
