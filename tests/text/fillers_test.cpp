/*
 * Checks the two passes that thin out spoken text: Fillers removes hesitations and phrases such as
 * "you know", Stutters collapses a word said twice. Each row runs one pass over its text through
 * runPass and compares the result. The rows come mostly in pairs of a text that changes and a
 * close variant that must not, because both passes are meant to leave a doubtful case alone. The
 * word lists are checked by size, so adding an entry means updating the count here.
 */
#include "support/TextSupport.h"
#include "text/Fillers.h"
#include "text/Stutters.h"

#include <gtest/gtest.h>

using namespace sorvane::text;
using sorvane::testing::runPass;
using sorvane::testing::U;

namespace {

struct Case {
    // May be empty for Fillers, which then uses only the unmistakable hesitations. The stutter
    // test dereferences it, so its rows have to name a language.
    std::optional<StyleLanguage> language;
    std::string text, expected;
};

std::string name(std::optional<StyleLanguage> language) {
    return language ? std::string(StyleLanguages::rawValue(*language)) : "none";
}

} // namespace

TEST(Fillers, TablesHoldTheirWordsInOrder) {
    EXPECT_EQ(Fillers::hesitations(StyleLanguage::en).size(), 9u);
    EXPECT_EQ(Fillers::hesitations(StyleLanguage::de).size(), 7u);
    EXPECT_EQ(Fillers::hesitations(StyleLanguage::fr).size(), 3u);
    EXPECT_EQ(Fillers::unmistakable().size(), 13u);
    EXPECT_EQ(Fillers::hesitations(StyleLanguage::de).words().front(), U("äh"));
    // These words are left out of the list that is used when no language is known. That is why
    // "ok, er, fine" stays in such a row while "euh" is removed.
    for (const char* w : {"er", "mm", "öh", "hm", "heu"})
        EXPECT_FALSE(Fillers::unmistakable().contains(U(w))) << w;
    // Look-ups ignore case and honour canonical equivalence.
    EXPECT_TRUE(Fillers::hesitations(StyleLanguage::de).contains(U("A\u0308HM")));
}

// A hesitation goes only if it is set off on both sides, where the start or end of the text also
// counts. "We could, um try it" therefore stays, and a semicolon is not enough. Phrases need a
// real comma on both sides and a single blank between their words. The next word takes over the
// capital of the removed one: "Um, we" gives "We", "uh, we" gives "we". A text that is only "Um."
// is kept.
TEST(Fillers, RemovesOnlyFillersSetOffByPunctuation) {
    const auto en = StyleLanguage::en, de = StyleLanguage::de, fr = StyleLanguage::fr;
    const Case cases[] = {
        // English hesitations.
        {en, "We could, um, try it", "We could try it"},
        {en, "We could um try it", "We could um try it"},
        {en, "Um, we could try it", "We could try it"},
        {en, "We could try it, um.", "We could try it."},
        {en, "We could try it, um", "We could try it"},
        {en, "We could try it, um?", "We could try it?"},
        {en, "We could, um try it", "We could, um try it"},
        {en, "We could, um; try it", "We could, um; try it"},
        {en, "Um, uh, so", "So"},
        {en, "So, um, uh, er, yes", "So yes"},
        {en, "Fine. Uh, we go", "Fine. We go"},
        {en, "Fine. uh, we go", "Fine. we go"},
        {en, "Um.", "Um."},
        {en, "Um", "Um"},
        {en, "UM, ok", "Ok"},
        {en, "ok, Hmm, ok", "ok ok"},
        // A run is taken whole: set off only on its left, it stays.
        {en, "a, um, uh b", "a, um, uh b"},
        // Repeated application: after "uh." goes, the same position holds "." and then the run "Er,".
        {en, "Um, uh. Er, so", "Um. So"},
        {en, "yes, um, um, um", "yes"},
        // Line breaks before the run are kept for the follower.
        {en, "Done.\nUm, next", "Done.\nNext"},
        // English verbal fillers need a comma on both sides.
        {en, "It was, like, great", "It was great"},
        {en, "It was like great", "It was like great"},
        {en, "It was, like great", "It was, like great"},
        {en, "Well, you know, it works", "Well it works"},
        {en, "Well, You Know, it works", "Well it works"},
        {en, "Well, you  know, it works", "Well, you  know, it works"},
        {en, "Well, you\nknow, it works", "Well, you\nknow, it works"},
        {en, "Like, it works", "Like, it works"},
        {de, "Es war, like, gut", "Es war, like, gut"},
        // Per language.
        {de, "Wir könnten, äh, gehen", "Wir könnten gehen"},
        {de, "Wir könnten, öh, gehen", "Wir könnten gehen"},
        {de, "Wir könnten, a\u0308h, gehen", "Wir könnten gehen"},
        {de, "Wir könnten, um, gehen", "Wir könnten, um, gehen"},
        {fr, "On va, E, partir", "On va partir"},
        {fr, "On va, e, partir", "On va, e, partir"},
        {fr, "On va, heu, partir", "On va partir"},
        {en, "On va, E, partir", "On va, E, partir"},
        {std::nullopt, "On va, E, partir", "On va, E, partir"},
        {std::nullopt, "On va, euh, partir", "On va partir"},
        {std::nullopt, "Um, hello there", "Hello there"},
        {std::nullopt, "ok, er, fine", "ok, er, fine"},
        // Non-Latin text and emoji around a run.
        {en, "Привет, um, мир", "Привет мир"},
        {en, "👍🏽, um, 👍🏽", "👍🏽 👍🏽"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runPass(c.text, [&](auto& t) { Fillers::remove(t, c.language); }), c.expected)
            << name(c.language) << ": " << c.text;
    }
}

TEST(Fillers, RemoveSetOffReportsWhatItDid) {
    // The tokens are a, comma, um and b, so the range from 2 to 3 holds just um. Nothing sets it
    // off on the right, and both values of the flag refuse it.
    TokenList tokens = Tokens::split(U("a, um b"));
    EXPECT_FALSE(Fillers::removeSetOff(tokens, 2, 3, false));
    EXPECT_FALSE(Fillers::removeSetOff(tokens, 2, 3, true));
    tokens = Tokens::split(U("a, um"));
    EXPECT_TRUE(Fillers::removeSetOff(tokens, 2, 3, false));
    // The end of the text closes the right side here. The comma goes together with the filler,
    // which leaves only a.
    EXPECT_EQ(tokens.size(), 1u);
}

// Two equal words collapse only with exactly one blank between them, so a comma, a line break or a
// second blank protects them. The first spelling survives: "The the cat" keeps its capital.
// Digits, emoji and words with an apostrophe or hyphen are left alone, as are doubles that are
// valid in the language. "bye bye" stays in English and French but shrinks to "bye" in German.
TEST(Stutters, CollapsesAccidentalRepetitions) {
    const auto en = StyleLanguage::en, de = StyleLanguage::de, fr = StyleLanguage::fr;
    const Case cases[] = {
        {en, "the the cat", "the cat"},
        {en, "the the the cat", "the cat"},
        {en, "The the cat", "The cat"},
        {en, "I had had enough", "I had had enough"},
        {en, "bye bye", "bye bye"},
        {en, "Bye bye", "Bye bye"},
        {en, "2 2", "2 2"},
        {en, "don't don't", "don't don't"},
        {en, "well-known well-known", "well-known well-known"},
        {en, "the\nthe", "the\nthe"},
        {en, "the  the", "the  the"},
        {en, "the, the", "the, the"},
        {en, "the the. The end", "the. The end"},
        {en, "caf\u00e9 cafe\u0301", "caf\u00e9"},
        {en, "мир мир", "мир"},
        {en, "👍🏽 👍🏽", "👍🏽 👍🏽"},
        {en, "café café ok", "café ok"},
        {de, "Das das", "Das das"},
        {de, "ich ich gehe", "ich gehe"},
        {de, "tschüss tschüss", "tschüss tschüss"},
        {fr, "très très bien", "très très bien"},
        {fr, "le le chat", "le chat"},
        {fr, "bye bye", "bye bye"},
        {de, "bye bye", "bye"},
        {en, "x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runPass(c.text, [&](auto& t) { Stutters::remove(t, *c.language); }), c.expected)
            << name(c.language) << ": " << c.text;
    }
    EXPECT_EQ(Stutters::validDoubles(StyleLanguage::en).size(), 27u);
    EXPECT_EQ(Stutters::validDoubles(StyleLanguage::de).size(), 15u);
    EXPECT_EQ(Stutters::validDoubles(StyleLanguage::fr).size(), 12u);
}
