// The casing and formatting examples that depend on the tagger and the recogniser, run against the real
// natural-language stand-ins rather than fixed answers.
#include "nlp/SorvaneNaturalLanguage.h"
#include "support/TextSupport.h"
#include "text/Casing.h"
#include "text/Style.h"
#include "text/Tokens.h"

#include <gtest/gtest.h>

using namespace sorvane::text;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// The static keeps the instance alive for the whole run, so the returned reference stays valid
// from one test to the next.
const NaturalLanguage& nl() {
    static const auto instance = sorvane::nlp::makeNaturalLanguage();
    return *instance;
}

} // namespace

TEST(StyleFormatWithRealLanguage, PreviewSentenceInEachTone) {
    const char* preview = "Hey, are you free for lunch tomorrow? Let's do 12 if that works for you.";
    // The language is detected from the sentence and then passed to format, so detection has to
    // succeed before the tones are compared.
    const auto language = Style::language(U(preview), nl());
    ASSERT_EQ(language, StyleLanguage::en);
    struct Case {
        Tone tone;
        const char* expected;
    } cases[] = {
        {Tone::formal, preview},
        {Tone::casual, "Hey are you free for lunch tomorrow? Let's do 12 if that works for you"},
        {Tone::veryCasual, "hey are you free for lunch tomorrow? let's do 12 if that works for you"},
    };
    // Formal must return the sentence untouched. Casual drops the comma and the final full stop
    // but keeps the question mark, and very casual also lowers the capitals that open the
    // sentences.
    for (const auto& c : cases) {
        StyleOptions options;
        options.tone = c.tone;
        EXPECT_EQ(S(Style::format(U(preview), options, language, {}, nl())), c.expected);
    }
}

TEST(StyleFormatWithRealLanguage, SoftBreaksRejoinUnlessTheNextWordIsAName) {
    // 14 is the offset of the T in "Tomorrow", just past the break. Joining there removes the full
    // stop and lowers the adverb.
    EXPECT_EQ(S(Casing::rejoin(U("We should go. Tomorrow maybe"), {14}, {}, nl())),
              "We should go tomorrow maybe");
    // The break is at 9, the P of "Paris". As a place name it could rightly be capitalised in
    // mid-sentence, so the full stop stays.
    EXPECT_EQ(S(Casing::rejoin(U("We land. Paris is next"), {9}, {}, nl())), "We land. Paris is next");
}

TEST(StyleFormatWithRealLanguage, TitleCapitalsStayInARun) {
    for (const char* text : {"The Lord Of The Rings", "We watched The Lord Of The Rings again"}) {
        auto tokens = Tokens::split(U(text));
        Casing::apply(tokens, Tone::formal, StyleLanguage::en, {}, nl());
        EXPECT_EQ(S(Tokens::join(tokens)), text);
    }
    // A stray verb capital in mid-sentence is lowered.
    auto tokens = Tokens::split(U("Let's Meet tomorrow"));
    Casing::apply(tokens, Tone::formal, StyleLanguage::en, {}, nl());
    EXPECT_EQ(S(Tokens::join(tokens)), "Let's meet tomorrow");
}

TEST(StyleFormatWithRealLanguage, FitLowersAGermanArticleAfterAnOpenSentence) {
    // The arguments are the inserted text, then what stands before it and after it.
    EXPECT_EQ(S(Casing::fit(U("Die Idee"), U("Ich finde "), U(""), {}, nl())), "die Idee");
    // Text follows the insertion, so the full stop goes as well as the capital.
    EXPECT_EQ(S(Casing::fit(U("Great idea."), U("I think "), U(" and more"), {}, nl())), "great idea");
    // The English pronoun keeps its capital even after an open sentence.
    EXPECT_EQ(S(Casing::fit(U("I agree"), U("Well "), U(""), {}, nl())), "I agree");
}

TEST(StyleFormatWithRealLanguage, FirstNamesThatAreAlsoWordsKeepTheirCapitals) {
    for (const char* text : {"I talked to Sue and Pat about it", "Ask Rob whether Bill and Ray agree"}) {
        auto tokens = Tokens::split(U(text));
        // "Sue", "Bill" and "Ray" would be lowered if they were taken for ordinary words.
        Casing::apply(tokens, Tone::formal, StyleLanguage::en, {}, nl());
        EXPECT_EQ(S(Tokens::join(tokens)), text);
    }
}
