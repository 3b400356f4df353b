/*
 * Checks the removal of fillers, stutters and spoken corrections from a transcript, and the test
 * for a transcript that says nothing at all. Tables of sentences fix the result for each
 * combination of switches and language. A random test then compares Style::clean with the same
 * steps run one after another on a plain token list, so the single passes serve as the reference
 * for the combined one.
 */
#include "support/TextSupport.h"
#include "text/Style.h"

#include <gtest/gtest.h>

using namespace sorvane::text;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// StyleOptions is filled by position, so the order of these values matters. Only the two cleaning
// switches vary. The others are fixed because they do not affect clean, as a test below confirms.
StyleOptions options(bool removeFillers, bool fixBacktracking) {
    return StyleOptions{removeFillers, fixBacktracking, true, true, Tone::casual};
}

} // namespace

// The texts carry outer blanks, a doubled word and a correction, so even a split and join that
// tidied up the spacing would be noticed.
TEST(StyleClean, BothSwitchesOffReturnTheTextByteForByte) {
    for (const char* text : {"  Um, the the  thing\t", "", "\n", "Meet at 5, no, 6  "}) {
        for (auto language : {std::optional<StyleLanguage>{}, std::optional{StyleLanguage::en}})
            EXPECT_EQ(S(Style::clean(U(text), options(false, false), language)), text);
    }
    // Without a language only fillers are removed; backtracking alone leaves the text untouched.
    EXPECT_EQ(S(Style::clean(U("  Meet at 5, no, 6"), options(false, true), std::nullopt)),
              "  Meet at 5, no, 6");
}

TEST(StyleClean, RunsTheSwitchedOnFamilies) {
    struct Case {
        bool fillers, backtracking;
        std::optional<StyleLanguage> language;
        std::string text, expected;
    } cases[] = {
        {true, false, std::nullopt, "  Um, hello there", "Hello there"},
        {true, true, std::nullopt, "Um, the the thing. Scratch that. Ok", "The the thing. Scratch that. Ok"},
        {true, false, StyleLanguage::en, "  Um, the the thing", "The thing"},
        {true, false, StyleLanguage::en, "Meet at 5, no, 6", "Meet at 5, no, 6"},
        {false, true, StyleLanguage::en, "Um, meet at 5, no, 6", "Um, meet at 6"},
        {false, true, StyleLanguage::en, "x", "x"},
        {true, true, StyleLanguage::en, "Um, meet at at 5, no, 6.", "Meet at 6."},
        // A hesitation between the commas takes both with it: the marker then no longer follows one.
        {true, true, StyleLanguage::en, "Meet at 5, uh, no, 6.", "Meet at 5 no, 6."},
        {true, true, StyleLanguage::en,
         "So, um, send it Monday. Uh, scratch that. Send it Tuesday, like, Tuesday.", "Send it Tuesday."},
        {true, true, StyleLanguage::en,
         "We could, um, meet on Monday, no wait, on Tuesday, you know, after lunch",
         "We could meet on Tuesday after lunch"},
        {true, true, StyleLanguage::de, "Äh, wir treffen uns um 5, nein warte, um 6", "Wir treffen uns um 6"},
        {true, true, StyleLanguage::fr, "Euh, on part lundi, non, mardi", "On part mardi"},
        {true, true, StyleLanguage::en, "", ""},
        {true, true, StyleLanguage::en, "   ", ""},
    };
    // The longest English row shows how the steps build on each other. Removing the fillers leaves
    // "So send it Monday. Scratch that. Send it Tuesday Tuesday." Only now do the two Tuesdays
    // touch and collapse, and the marker then takes the sentence before it along, which leaves
    // "Send it Tuesday."
    for (const auto& c : cases) {
        EXPECT_EQ(S(Style::clean(U(c.text), options(c.fillers, c.backtracking), c.language)), c.expected)
            << c.text;
    }
}

TEST(StyleClean, OnlyTheTwoCleaningSwitchesMatter) {
    const std::string text = "Um, the the thing, no, 5";
    const StyleOptions a{true, true, false, false, Tone::formal};
    const StyleOptions b{true, true, true, true, Tone::veryCasual};
    EXPECT_EQ(Style::clean(U(text), a, StyleLanguage::en), Style::clean(U(text), b, StyleLanguage::en));
}

// Hesitations of several languages count together, since no language is passed. "E" does not
// count, although the French fillers include it. Punctuation says nothing but symbols do: Unicode
// classes # as punctuation, and + and $ as symbols. A doubled "Scratch that" no longer matches.
TEST(StyleSaysNothing, PunctuationHesitationsAndScratchThat) {
    struct Case {
        std::string text;
        bool expected;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"…", true},
        {"Um.", true},
        {"uh, hmm", true},
        {"Äh… euh? heu!", true},
        {"Hmm?", true},
        {"#", true},
        {"Scratch that.", true},
        {"scratch, THAT!", true},
        {"Scratch that, scratch that", false},
        {"that scratch", false},
        {"no", false},
        {"👍", false},
        {"👍🏽", false},
        {"+", false},
        {"$", false},
        {"um 5", false},
        {"¿¡…!?", true},
        {"E", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Style::saysNothing(U(c.text)), c.expected) << c.text;
}

#include "text/Backtracking.h"
#include "text/Fillers.h"
#include "text/Stutters.h"

#include <random>

namespace {

// The cleaning steps run on a plain token list, to check the gap-buffered pass against.
std::string cleanOnPlainList(const std::string& text, StyleLanguage language) {
    TokenList tokens = Tokens::split(U(text));
    // Fillers go first because removing one can bring two equal words together, which the stutter
    // step has to see.
    Fillers::remove(tokens, language);
    Stutters::remove(tokens, language);
    // p is the boundary between two tokens, so it starts at 1. After a successful step it stays
    // put, because other tokens now stand there and may match again. The size is read anew each
    // round, as the steps edit the list.
    for (std::size_t p = 1; p < tokens.size();) {
        if (Backtracking::applyScratchThat(tokens, p, language)) continue;
        if (Backtracking::applyCorrection(tokens, p, language)) continue;
        ++p;
    }
    return S(Tokens::join(tokens));
}

} // namespace

// Random soups of fillers, markers, kinds and punctuation reach every boundary of the passes.
TEST(StyleClean, RandomTranscriptsMatchThePlainListSteps) {
    // Pieces are drawn evenly, so the entries listed twice come up twice as often. For "the" and
    // the comma this makes stutters and set-off fillers more frequent.
    const char* pieces[] = {"um",   "Um",       "uh",      "like",    "you", "know", "no",      "No",
                            "wait", "scratch",  "that",    "Scratch", "at",  "5",    "6",       "Monday",
                            "May",  "the",      "the",     "nein",    "um",  "non",  "pardon",  "à",
                            "E",    "äh",       ",",       ",",       ".",   "?",    "!",       "…",
                            ":",    "👍🏽", "e\u0301", "\n",      "I",   "mean", "Tuesday", "euh"};
    // With a fixed seed mt19937 yields the same sequence everywhere, so a failing round can be
    // repeated.
    std::mt19937 random(2026);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Gives 0 to 13 pieces, so empty texts occur as well.
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i) {
            const char* piece = pieces[random() % std::size(pieces)];
            // One piece in three is glued to the one before. This puts commas directly behind
            // words and also fuses words into unknown ones.
            if (random() % 3) text += ' ';
            text += piece;
        }
        for (StyleLanguage language : StyleLanguages::all) {
            ASSERT_EQ(S(Style::clean(U(text), options(true, true), language)),
                      cleanOnPlainList(text, language))
                << StyleLanguages::rawValue(language) << ": " << text;
        }
        // Without a language both switches are on, yet only the filler step is expected to act.
        TokenList tokens = Tokens::split(U(text));
        Fillers::remove(tokens, std::nullopt);
        ASSERT_EQ(S(Style::clean(U(text), options(true, true), std::nullopt)), S(Tokens::join(tokens)))
            << text;
    }
}
