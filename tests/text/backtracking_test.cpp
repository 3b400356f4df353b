/*
 * Tests how spoken self-corrections are taken back, such as "Monday, no wait, Tuesday". The first
 * tests check the parts alone: word tables, marker matching, kinds of words and the candidates
 * before a marker. The correction cases then run whole sentences through both edits in every
 * position, on the token list and on the gap buffer. Positions are token indexes, in which
 * punctuation counts as well as words.
 */
#include "support/TextSupport.h"
#include "text/Backtracking.h"
#include "text/Style.h"
#include "text/WordTables.h"

#include <gtest/gtest.h>

using namespace sorvane::text;
using sorvane::testing::runPass;
using sorvane::testing::U;
using Kind = Backtracking::Kind;

namespace {

// Every position from 1 on, retrying a position after each change, as the cleaning pass does.
template <class List>
void applyAll(List& tokens, StyleLanguage language) {
    // size() is read anew each round because an edit shortens the list. In "Meet at 5, no, 6, no,
    // 7" the first edit leaves "Meet at 6, no, 7", whose "no" stands at index 4 just as the first
    // one did, so moving on after an edit could step over it. A true result must mean that the
    // tokens changed, or the loop would not end.
    for (std::size_t p = 1; p < tokens.size();) {
        if (Backtracking::applyScratchThat(tokens, p, language)) continue;
        if (Backtracking::applyCorrection(tokens, p, language)) continue;
        ++p;
    }
}

struct Case {
    StyleLanguage language;
    // Where both strings are equal, the case checks that the text is left alone.
    std::string text, expected;
};

} // namespace

TEST(Backtracking, TablesHoldTheirWordsInOrder) {
    // The sizes and end entries pin the tables, so adding or dropping a word means changing the
    // numbers here too.
    EXPECT_EQ(Backtracking::markers(StyleLanguage::en).size(), 6u);
    EXPECT_EQ(Backtracking::markers(StyleLanguage::en).front(),
              (Backtracking::Marker{U("sorry"), U("i"), U("mean")}));
    EXPECT_EQ(Backtracking::markers(StyleLanguage::de).size(), 3u);
    EXPECT_EQ(Backtracking::markers(StyleLanguage::fr).back(), (Backtracking::Marker{U("pardon")}));
    EXPECT_EQ(Backtracking::prepositions(StyleLanguage::en).size(), 11u);
    EXPECT_EQ(Backtracking::prepositions(StyleLanguage::de).size(), 13u);
    EXPECT_EQ(Backtracking::prepositions(StyleLanguage::fr).size(), 11u);
    EXPECT_EQ(WordTables::weekdays().size(), 22u);
    EXPECT_EQ(WordTables::months().size(), 31u);
}

TEST(Backtracking, MatchMarkerAllowsOneCommaBetweenWords) {
    const Backtracking::Marker noWait{U("no"), U("wait")};
    struct M {
        std::string text;
        std::size_t at;
        // The index just past the marker's last word, or none without a match. In "x, No, wait, y"
        // the words stand at 2 and 4, so the end is 5 and the comma after "wait" is not included.
        // Case is ignored, and a match must begin exactly at `at`: starting on the comma before
        // "no" fails.
        std::optional<std::size_t> end;
    } cases[] = {
        {"x, No, wait, y", 2, 5},          {"x, no wait y", 2, 4},
        {"x, no,, wait", 2, std::nullopt}, {"x, no", 2, std::nullopt},
        {"x, nope wait", 2, std::nullopt}, {"x, , no wait", 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Backtracking::matchMarker(Tokens::split(U(c.text)), c.at, noWait), c.end) << c.text;
    // An empty marker matches without consuming a token, so the end equals the start.
    EXPECT_EQ(Backtracking::matchMarker(Tokens::split(U("a")), 0, {}), 0u);
}

TEST(Backtracking, KindsOfWords) {
    struct K {
        StyleLanguage language;
        std::string text;
        std::size_t index;
        // A capital makes a name only inside a sentence: "John" counts in "call John", but not at
        // index 0 or after "ok.", while "Monday" is a weekday even at the start. English "may"
        // needs its capital to be a month, whereas German "märz" does not, and an umlaut written
        // as a combining mark matches too. Punctuation and an index past the end give none.
        std::optional<Kind> kind;
    } cases[] = {
        {StyleLanguage::en, "in May", 1, Kind::month},
        {StyleLanguage::en, "in may", 1, std::nullopt},
        {StyleLanguage::en, "on Monday", 1, Kind::weekday},
        {StyleLanguage::en, "Monday it is", 0, Kind::weekday},
        {StyleLanguage::en, "at 5pm", 1, Kind::number},
        {StyleLanguage::en, "at ½", 1, Kind::number},
        {StyleLanguage::en, "call John", 1, Kind::name},
        {StyleLanguage::en, "John called", 0, std::nullopt},
        {StyleLanguage::en, "ok. John called", 2, std::nullopt},
        {StyleLanguage::de, "im märz", 1, Kind::month},
        {StyleLanguage::de, "im MA\u0308RZ", 1, Kind::month},
        {StyleLanguage::fr, "en août", 1, Kind::month},
        {StyleLanguage::fr, "le lundi", 1, Kind::weekday},
        {StyleLanguage::en, "a , b", 1, std::nullopt},
        {StyleLanguage::en, "a", 3, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Backtracking::kind(Tokens::split(U(c.text)), c.index, c.language), c.kind) << c.text;
}

TEST(Backtracking, CandidatesStopAtFourWordsAndAtSentenceEnds) {
    struct C {
        std::string text;
        std::size_t marker;
        // Word indexes from the nearest backwards, with punctuation neither listed nor counted
        // towards the four. In the first case "Monday" at 3 is a fifth word and stays out of
        // reach.
        std::vector<std::size_t> expected;
    } cases[] = {
        // We(0) meet(1) on(2) Monday(3) with(4) the(5) whole(6) team(7) ,(8) no(9)
        {"We meet on Monday with the whole team, no", 9, {7, 6, 5, 4}},
        // Ok(0) .(1) Meet(2) at(3) 5(4) ,(5) no(6)
        {"Ok. Meet at 5, no", 6, {4, 3, 2}},
        // a(0) ,(1) b(2) no(3): the comma inside is passed over
        {"a, b no", 3, {2, 0}},
        {", no", 1, {}},
        {"no", 0, {}},
        // A marker right after a sentence end looks into the sentence it ends, and no further.
        {"Ok. no", 2, {0}},
        {"A b. Ok. no", 5, {3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Backtracking::candidates(Tokens::split(U(c.text)), c.marker), c.expected) << c.text;
}

TEST(Backtracking, CorrectionsPerLanguage) {
    const auto en = StyleLanguage::en, de = StyleLanguage::de, fr = StyleLanguage::fr;
    // An edit drops everything from the replaced word up to the repair: "on Monday with the team,
    // no, Tuesday" loses "with the team" as well. With "the whole team" Monday is five words back,
    // so nothing changes. The repair must fit what it replaces: "at 5, no, in 6" stays because the
    // prepositions differ, and "red, no, blue" because neither word has a kind. Names stay too,
    // although kind() recognises them.
    const Case cases[] = {
        // English.
        {en, "Let's meet on Monday, no wait, Tuesday", "Let's meet on Tuesday"},
        {en, "Meet at 5, no wait, at 6", "Meet at 6"},
        {en, "Meet at 5. No wait. At 6.", "Meet at 6."},
        {en, "Meet at 5pm, no, 6pm", "Meet at 6pm"},
        {en, "Meet at 5, wait, no, 6", "Meet at 6"},
        {en, "Meet at 5, no actually: 6", "Meet at 6"},
        {en, "It costs 20, I mean, 30 euros", "It costs 30 euros"},
        {en, "It costs 20, sorry, I mean 30", "It costs 30"},
        {en, "I like red, no, blue", "I like red, no, blue"},
        {en, "Call John, sorry I mean Jim", "Call John, sorry I mean Jim"},
        {en, "I'll be there at 5 no wait 6", "I'll be there at 5 no wait 6"},
        {en, "We fly in May, no, June", "We fly in June"},
        {en, "We fly in may, no, june", "We fly in may, no, june"},
        {en, "We meet on Monday with the whole team, no, Tuesday",
         "We meet on Monday with the whole team, no, Tuesday"},
        {en, "We meet on Monday with the team, no, Tuesday", "We meet on Tuesday"},
        {en, "Monday. No, Tuesday", "Tuesday"},
        {en, "Monday. Ok. No, Tuesday", "Monday. Ok. No, Tuesday"}, // an earlier sentence is never touched
        {en, "Meet at 5, no, on Monday", "Meet at 5, no, on Monday"},
        {en, "Meet at 5, no, in 6", "Meet at 5, no, in 6"},
        {en, "Meet at 5, no", "Meet at 5, no"},
        {en, "Meet at 5, no, 👍", "Meet at 5, no, 👍"},
        // Repeated application at one position: two corrections in a row.
        {en, "Meet at 5, no, 6, no, 7", "Meet at 7"},
        {en, "Send it Monday. Scratch that. Send it Tuesday.", "Send it Tuesday."},
        {en, "Ok. Send it Monday. Scratch, that! Send it Tuesday.", "Ok. Send it Tuesday."},
        {en, "Scratch that. Send it.", "Scratch that. Send it."},
        {en, "Send it. Scratch that", "Send it. Scratch that"},
        // After the first scratch the second one opens the transcript and has nothing to take back.
        {en, "Send it. Scratch that. Scratch that. Done.", "Scratch that. Done."},
        {en, "One. Two. Scratch that. Three.", "One. Three."},
        // German.
        {de, "Treffen um 5, nein warte, um 6", "Treffen um 6"},
        {de, "Wir sehen uns am montag, nein, dienstag", "Wir sehen uns am dienstag"},
        {de, "Es kostet 20, ich meine, 30", "Es kostet 30"},
        {de, "Im März, nein, im April", "Im April"},
        {de, "Send it Monday. Scratch that. Send it Tuesday.",
         "Send it Monday. Scratch that. Send it Tuesday."},
        // French.
        {fr, "Rendez-vous à 5 heures, non pardon, à 6 heures", "Rendez-vous à 6 heures"},
        {fr, "Rendez-vous a\u0300 5 heures, non pardon, à 6 heures", "Rendez-vous à 6 heures"},
        {fr, "On part lundi, enfin non, mardi", "On part mardi"},
        {fr, "On part en juin, pardon, en juillet", "On part en juillet"},
        {fr, "Le rouge, non, le bleu", "Le rouge, non, le bleu"},
    };
    for (const auto& c : cases) {
        // The lambda takes auto& because runPass calls it with a token list and with a gap buffer.
        // If the two disagree, runPass returns a message in place of the text, which fails the
        // comparison.
        EXPECT_EQ(runPass(c.text, [&](auto& t) { applyAll(t, c.language); }), c.expected)
            << StyleLanguages::rawValue(c.language) << ": " << c.text;
    }
}

TEST(Backtracking, ReparandumOfAPrepositionRepairNeedsTheSamePreposition) {
    // Meet(0) at(1) 5(2) ,(3) no(4) ,(5) at(6) 6(7)
    const TokenList tokens = Tokens::split(U("Meet at 5, no, at 6"));
    // The marker is at 4 and the repair starts at 6. The result is the earlier "at" at 1, not the
    // 5 at 2, so the old preposition goes too and the text doesn't become "Meet at at 6".
    EXPECT_EQ(Backtracking::reparandum(tokens, 4, 6, StyleLanguage::en), 1u);
    const TokenList other = Tokens::split(U("Meet on 5, no, at 6"));
    // Both sides still hold a number, but "on" against "at" is enough to refuse the correction.
    EXPECT_EQ(Backtracking::reparandum(other, 4, 6, StyleLanguage::en), std::nullopt);
}
