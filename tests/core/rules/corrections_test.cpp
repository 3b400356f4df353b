// Turning a user's edit into learned fixes, the sound key and distance, and finding an edited region.

#include "core/rules/Corrections.h"
#include "core/rules/EditedRegion.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>
#include <set>

using namespace sorvane::core;
using namespace sorvane::text;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// A small stand-in for the spell checker and the lower-case word list.
const std::set<std::string> knownWords = {
    "we", "deploy", "on",  "today", "i", "met", "him", "her", "the",   "results", "apple", "pie",
    "go", "john",   "cat", "dog",   "a", "big", "red", "car", "house", "new",     "blue",  "small"};
bool isKnown(const icu::UnicodeString& word) {
    return knownWords.count(S(word)) != 0;
}
bool isLowercase(const icu::UnicodeString& word) {
    return isKnown(word) && S(word) != "john";
}

} // namespace

TEST(Corrections, Fixes) {
    using Fixes = std::vector<CorrectionFix>;
    struct Case {
        const char* name;
        std::string inserted;
        std::string edited;
        Fixes expected;
    };
    const Case cases[] = {
        {"misheard name",
         "we deploy on cooper netties today",
         "we deploy on Kubernetes today",
         {{"cooper netties", "Kubernetes"}}},
        {"capitalised spelling", "I met John", "I met Jon", {{"John", "Jon"}}},
        {"rewording", "I met him", "I met her", {}},
        {"punctuation", "the results", "the results.", {}},
        {"nothing changed", "the results", "the results", {}},
        {"capital of a lower-case word", "apple pie", "Apple pie", {}},
        {"capital of a name", "kubernetes", "Kubernetes", {{"kubernetes", "Kubernetes"}}},
        {"fewer than three letters", "go", "Go", {}},
        {"two fixes",
         "ask jon about cooper netties",
         "ask Jon about Kubernetes",
         {{"jon", "Jon"}, {"cooper netties", "Kubernetes"}}},
        {"three fixes",
         "jon met ann and bob",
         "Jon met Ann and Bob",
         {{"jon", "Jon"}, {"ann", "Ann"}, {"bob", "Bob"}}},
        {"four changes", "jon met ann and bob and tim", "Jon met Ann and Bob and Tim", {}},
        {"three changes, one rewording", "jon and ann saw the cat", "Jon and Ann saw the dog", {}},
        {"sounds too far apart", "I met Xavier", "I met Bob", {}},
        {"more than three words", "a b cooper netties ok", "a b Kubernetes Is Great Now ok", {}},
        {"inserted word only", "I met John", "I met John Smith", {}},
        {"empty edit", "I met John", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Corrections::fixes(U(c.inserted), U(c.edited), isKnown, isLowercase), c.expected) << c.name;
}

TEST(Corrections, CaseOnlyFallsBackToTheSpellChecker) {
    // Without the lower-case word list, "john" is a known word, so re-capitalising it is not learned.
    EXPECT_TRUE(Corrections::fixes(U("I met john"), U("I met John"), isKnown).empty());
    EXPECT_EQ(Corrections::fixes(U("I met john"), U("I met John"), isKnown, isLowercase),
              (std::vector<CorrectionFix>{{"john", "John"}}));
}

TEST(Corrections, CheckRules) {
    auto words = [](const std::string& text) { return Tokens::split(U(text)); };
    EXPECT_FALSE(Corrections::check({}, words("Kubernetes"), isKnown));
    EXPECT_FALSE(Corrections::check(words("a, b"), words("Kubernetes"), isKnown));
    EXPECT_FALSE(Corrections::check(words("one two three four"), words("Kubernetes"), isKnown));
    EXPECT_EQ(Corrections::check(words("cuber nettis"), words("Kubernetes"), isKnown),
              (CorrectionFix{"cuber nettis", "Kubernetes"}));
}

TEST(Corrections, SoundKeyAndDistance) {
    struct Case {
        std::string text;
        std::string key;
    };
    const Case cases[] = {
        {"cooper netties", "kupernetis"},
        {"Kubernetes", "kubernetes"},
        {"cuber nettis", "kubernetis"},
        {"Phone queue", "fonekweue"},
        {"Jackie", "jaki"},
        {"Zoo, you!", "suiu"},
        {"", ""},
        {"...", ""},
        {"R2-D2", "r2d2"},
        {"Caf\u00e9", "kaf\u00e9"},
        {"Cafe\u0301", "kaf\u00e9"}, // decomposed: the accent stays with its letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(Corrections::soundKey(U(c.text))), c.key) << c.text;

    EXPECT_EQ(Corrections::distance(U("kupernetis"), U("kubernetes")), 2u);
    EXPECT_EQ(Corrections::distance(U("kubernetis"), U("kubernetes")), 1u);
    EXPECT_EQ(Corrections::distance(U(""), U("abc")), 3u);
    EXPECT_EQ(Corrections::distance(U("kitten"), U("sitting")), 3u);
    EXPECT_EQ(Corrections::distance(U("\U0001F600a"), U("a")), 1u); // a code point, not two units
}

TEST(EditedRegion, AnchorsAndRegion) {
    const auto field = U("Hello world. Dear team, the build is green. Dear team, we ship today. Bye");
    const auto inserted = U("Dear team");
    // Two occurrences; the caret after the second picks it.
    const auto second = EditedRegion::anchors(field, inserted, 53);
    ASSERT_TRUE(second);
    EXPECT_EQ(S(second->before), "am, the build is green. ");
    EXPECT_EQ(S(second->after), ", we ship today. Bye");
    const auto first = EditedRegion::anchors(field, inserted, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(S(first->before), "Hello world. ");
    EXPECT_EQ(S(first->after), ", the build is green. De");

    EXPECT_EQ(S(*first->region(U("Hello world. Dear Jon, the build is green. De"))), "Dear Jon");
    EXPECT_FALSE(first->region(U("world. Dear Jon, the build is green.")));
    EXPECT_FALSE(first->region(U("Hello world. Dear Jon")));

    EXPECT_FALSE(EditedRegion::anchors(field, U(""), 0));
    EXPECT_FALSE(EditedRegion::anchors(field, U("absent"), 0));
}

TEST(EditedRegion, OverlappingOccurrencesAndTies) {
    // "aa" occurs at 0, 1 and 2 of "aaaa"; ends 2, 3, 4.
    const auto a = EditedRegion::anchors(U("aaaa"), U("aa"), 3);
    ASSERT_TRUE(a);
    EXPECT_EQ(S(a->before), "a");
    EXPECT_EQ(S(a->after), "a");
    // Caret 3 is as far from the end of "xy" at 0 (end 2) as from the one at 2 (end 4): the earlier wins.
    const auto tie = EditedRegion::anchors(U("xyxy"), U("xy"), 3);
    ASSERT_TRUE(tie);
    EXPECT_EQ(S(tie->before), "");
    EXPECT_EQ(S(tie->after), "xy");
    const EditedRegion empty{};
    EXPECT_EQ(S(*empty.region(U("whole field"))), "whole field");
}

TEST(EditedRegion, AnchorsHoldWholeCharacters) {
    // Each field has an emoji where the 24-unit cut would fall: in the middle of a surrogate pair, or
    // between an emoji and its skin-tone modifier. The anchors stop at the character's edge, and the
    // edited text is found again.
    struct Case {
        const char* field;
        const char* inserted;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        // "👍 sounds great, see you " is 25 units: the cut at 24 falls inside 👍.
        {"👍 sounds great, see you cooper netties", "cooper netties", " sounds great, see you ", ""},
        // The cut falls between 👍 and its modifier 🏽 (a code-point boundary inside one character).
        {"👍🏽 sound great, see you cooper netties", "cooper netties", " sound great, see you ", ""},
        // After the text: 23 units, then 🎉.
        {"cooper netties is up, build is green!🎉", "cooper netties", "", " is up, build is green!"},
        // Not even one whole character fits (an "e" with 30 accents): the anchor takes all of it.
        {"x e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"
         "\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"
         "cooper netties",
         "cooper netties",
         "e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"
         "\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301",
         ""},
    };
    for (const auto& c : cases) {
        const auto field = U(c.field);
        const auto inserted = U(c.inserted);
        const auto anchors =
            EditedRegion::anchors(field, inserted, field.indexOf(inserted) + inserted.length());
        ASSERT_TRUE(anchors) << c.field;
        EXPECT_EQ(S(anchors->before), c.before) << c.field;
        EXPECT_EQ(S(anchors->after), c.after) << c.field;

        icu::UnicodeString edited(field);
        edited.findAndReplace(inserted, U("Kubernetes"));
        const auto region = anchors->region(edited);
        ASSERT_TRUE(region) << c.field;
        EXPECT_EQ(S(*region), "Kubernetes") << c.field;
    }
}
