/*
 * Checks whole-text styling end to end: a spoken sentence goes in with a set of switches and a
 * tone, and the finished string is compared. Style::format is tested first, taking the language as
 * an argument and running emoji, lists, then casing and tone. Style::apply is tested last; it
 * detects the language itself, cleans fillers and spoken corrections, then formats. The
 * FixedLanguage object passed to each call is scripted by the test and counts recognitions, so a
 * test that changes it affects the calls that follow in the same test.
 */
#include "support/FixedLanguage.h"
#include "support/TextSupport.h"
#include "text/Style.h"

#include <gtest/gtest.h>
#include <optional>

using namespace sorvane::text;
using sorvane::testing::FixedLanguage;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// Sets only the three members that the format cases vary. The two cleaning switches keep what
// StyleOptions gives them, so expectations built on this helper must not depend on them.
StyleOptions options(bool lists, bool emoji, Tone tone) {
    StyleOptions o;
    o.formatLists = lists;
    o.emoji = emoji;
    o.tone = tone;
    return o;
}

// Doubles as input and as the expected formal result, so it must already be correctly cased and
// punctuated. Its comma, question mark, inner sentence start and final period give the other tones
// something to change.
const char* const preview = "Hey, are you free for lunch tomorrow? Let's do 12 if that works for you.";

} // namespace

// Casual drops the comma after "Hey" and the final period but keeps the question mark and
// capitals. Very casual also lowers both sentence starts, "Hey" and "Let's".
TEST(StyleFormat, PreviewSentenceInEachTone) {
    FixedLanguage nl;
    struct Case {
        Tone tone;
        const char* expected;
    } cases[] = {
        {Tone::formal, preview},
        {Tone::casual, "Hey are you free for lunch tomorrow? Let's do 12 if that works for you"},
        {Tone::veryCasual, "hey are you free for lunch tomorrow? let's do 12 if that works for you"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S(Style::format(U(preview), options(true, true, c.tone), StyleLanguage::en, {}, nl)),
                  c.expected);
    }
}

// The emoji row shows the stages feeding each other: "first coffee emoji now, second cake emoji
// later" gets its symbols, "first" and "second" then count as 1 and 2, and each item keeps its
// symbol plus the word after it.
TEST(StyleFormat, RunsEmojiThenListsThenCasingAndTone) {
    FixedLanguage nl;
    struct Case {
        const char* text;
        StyleOptions options;
        std::optional<StyleLanguage> language;
        const char* expected;
    } cases[] = {
        // All switches off and formal: sentence capitals are still set.
        {"hello. this works", options(false, false, Tone::formal), StyleLanguage::en, "hello. This works"},
        {"Shopping: first apples, second pears, third plums.", options(true, false, Tone::formal),
         StyleLanguage::en, "Shopping:\n1. Apples\n2. Pears\n3. Plums"},
        {"Shopping: first apples, second pears, third plums.", options(false, false, Tone::casual),
         StyleLanguage::en, "Shopping: first apples, second pears, third plums"},
        // The list is split again, so its lines are cased like sentences.
        {"Shopping: first apples, second pears.", options(true, false, Tone::veryCasual), StyleLanguage::en,
         "shopping:\n1. apples\n2. pears"},
        // Without a language lists are never formatted.
        {"Shopping: first apples, second pears, third plums", options(true, false, Tone::formal),
         std::nullopt, "Shopping: first apples, second pears, third plums"},
        {"Plan: first coffee emoji now, second cake emoji later", options(true, true, Tone::formal),
         StyleLanguage::en, "Plan:\n1. \u2615 now\n2. \U0001F382 later"},
        {"Great job, thumbs up emoji.", options(false, true, Tone::formal), StyleLanguage::en,
         "Great job \U0001F44D"},
        {"Great job, thumbs up emoji.", options(false, false, Tone::formal), StyleLanguage::en,
         "Great job, thumbs up emoji."},
        // The language's table only.
        {"Merci emoji c\u0153ur", options(false, true, Tone::formal), StyleLanguage::en,
         "Merci emoji c\u0153ur"},
        // Without a language the English, German and French tables all run.
        {"Merci emoji c\u0153ur", options(false, true, Tone::formal), std::nullopt, "Merci \u2764\uFE0F"},
        {"Super, Daumen hoch Emoji", options(false, true, Tone::formal), std::nullopt, "Super \U0001F44D"},
        {"nice, heart emoji", options(false, true, Tone::formal), std::nullopt, "nice \u2764\uFE0F"},
        {"", options(true, true, Tone::casual), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S(Style::format(U(c.text), c.options, c.language, {}, nl)), c.expected) << c.text;
    }
}

TEST(StyleFormat, KeepCasingReachesTheCasingRules) {
    FixedLanguage nl;
    // Tagged as a verb, the name has no grammatical claim to a capital in mid-sentence, so the
    // keep set alone decides the result.
    nl.word("Sorvane", LexicalClass::verb);
    KeepCasing keep;
    keep.insert(U("Sorvane"));
    const icu::UnicodeString text = U("fine. we Sorvane daily");
    EXPECT_EQ(S(Style::format(text, options(false, false, Tone::formal), StyleLanguage::en, keep, nl)),
              "fine. We Sorvane daily");
    // The same text with an empty keep set is the control: the capital is lost, which proves that
    // the set preserved it above.
    EXPECT_EQ(S(Style::format(text, options(false, false, Tone::formal), StyleLanguage::en, {}, nl)),
              "fine. We sorvane daily");
}

TEST(StyleApply, CleansThenFormatsWithTheLanguageDetectedOnce) {
    FixedLanguage nl;
    // The members are given in declaration order: removeFillers, fixBacktracking, formatLists,
    // emoji, tone.
    StyleOptions all{true, true, true, true, Tone::casual};
    const icu::UnicodeString text = U("Um, let's meet on Monday, no wait, Tuesday. Thumbs up emoji");
    EXPECT_EQ(S(Style::apply(text, all, {}, nl)), "Let's meet on Tuesday. \U0001F44D");
    // Cleaning and formatting must share one detected language; a second lookup inside apply would
    // make this 2.
    EXPECT_EQ(nl.recognitions, 1);

    // Without a language neither stutters nor corrections are touched, but emoji still are.
    nl.unknownLanguage();
    EXPECT_EQ(S(Style::apply(U("Monday, no wait, Tuesday, heart emoji."), all, {}, nl)),
              "Monday, no wait, Tuesday \u2764\uFE0F");
    // Switches off: only the casing of the tone.
    StyleOptions none{false, false, false, false, Tone::veryCasual};
    // Gives the text a known language again, so that "Um" and the correction survive because of
    // the switches and not because detection failed.
    nl.speaking("en");
    EXPECT_EQ(S(Style::apply(U("Um, Monday, no wait, Tuesday."), none, {}, nl)),
              "um, Monday, no wait, Tuesday");
}
