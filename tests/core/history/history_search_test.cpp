// The history's search: case-insensitive under the user's locale, canonical equivalents equal.

#include "core/history/HistorySearch.h"

#include <gtest/gtest.h>

using sorvane::core::HistorySearch;

TEST(HistorySearch, IgnoresCaseAndSpellingVariants) {
    const icu::Locale english("en_US");
    const struct {
        const char* query;
        const char* text;
        bool matches;
    } cases[] = {
        {"mail", "Mail", true},
        {"  mail\t", "send the MAIL now", true},
        {"MAIL", "mai l", false},
        {"straße", "STRASSE", true},
        {"STRASSE", "Straße", true},
        {"caf\u00e9", "Cafe\u0301 au lait", true}, // composed query, decomposed text
        {"cafe\u0301", "CAF\u00c9", true},         // decomposed query, composed text
        {"cafe", "caf\u00e9", false},
        {"\u212a", "ok", true}, // KELVIN SIGN folds to k
        {"\u00e9t\u00e9", "ETE", false},
        {"\u00e9t\u00e9", "\u00c9T\u00c9", true},
        {"\u03c3", "\u039f\u0394\u039f\u03a3", true}, // sigma in any form
        {"i", "ISTANBUL", true},
        {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistorySearch(c.query, english).matches(c.text), c.matches) << c.query << " in " << c.text;
}

TEST(HistorySearch, AnEmptyQueryMatchesEverything) {
    for (const char* query : {"", "   ", "\t \t"}) {
        const HistorySearch search(query, icu::Locale("en_US"));
        EXPECT_TRUE(search.matchesEverything()) << query;
        EXPECT_TRUE(search.matches("anything"));
    }
    EXPECT_FALSE(HistorySearch("\n", icu::Locale("en_US")).matchesEverything()); // only spaces and tabs go
}

TEST(HistorySearch, TurkishFoldsTheDottedAndDotlessI) {
    const icu::Locale turkish("tr_TR");
    EXPECT_TRUE(HistorySearch("\u0131", turkish).matches("I"));        // ı matches I
    EXPECT_FALSE(HistorySearch("i", turkish).matches("ISTANBUL"));     // i is İ's, not I's
    EXPECT_TRUE(HistorySearch("i", turkish).matches("\u0130STANBUL")); // i matches İ
    EXPECT_TRUE(HistorySearch("istanbul", icu::Locale("en")).matches("ISTANBUL"));
}

TEST(HistorySearch, AQueryNarrowsAnEarlierOneItContainsOnceFolded) {
    const icu::Locale english("en_US");
    const struct {
        const char* query;
        const char* earlier;
        bool narrows;
    } cases[] = {
        {"budget", "budg", true},     {"budg", "budget", false}, {"BUDGET", "budg", true},
        {"my budget", "budg", true},  // contained, not only a prefix
        {"caf\u00e9", "cafe", false}, // the composed letter is not an "e" followed by more
        {"cafe\u0301", "caf", true},  // decomposed as typed, composed once folded
        {"straße", "STRASS", true},   {"x", "", true},           {"", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistorySearch(c.query, english).narrows(HistorySearch(c.earlier, english)), c.narrows)
            << c.query << " after " << c.earlier;
    // Under Turkish folding "i" is not the "i" of other languages: never narrowed across locales.
    EXPECT_FALSE(HistorySearch("in", icu::Locale("tr_TR")).narrows(HistorySearch("i", english)));
}
