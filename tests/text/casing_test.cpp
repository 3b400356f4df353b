/*
 * Checks how sentence case is decided and then applied to dictated text. One group asks single
 * questions: does this token open a sentence, must this word keep its capital. The other group
 * runs the passes that edit text and compares the whole result. For the token passes a row goes
 * through Tokens::split, is edited in place and comes back through Tokens::join, so spacing is
 * compared too. FixedLanguage answers with the word classes, names and dominant language a test
 * registers, which keeps the results independent of a real tagger.
 */
#include "support/FixedLanguage.h"
#include "support/TextSupport.h"
#include "text/Casing.h"
#include "text/Tokens.h"
#include "text/ToneRules.h"

#include <gtest/gtest.h>
#include <optional>

using namespace sorvane::text;
using sorvane::testing::FixedLanguage;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// The words go through U like the tested text, so set and text hold the same string type. Without
// arguments the set is empty and protects no word.
KeepCasing keep(std::initializer_list<const char*> words = {}) {
    KeepCasing set;
    for (const char* w : words)
        set.insert(U(w));
    return set;
}

// Casing::apply changes the token list in place, so the list has to be joined again to see the
// result. An empty language is passed on as it is, which leaves the choice to nl.
std::string applied(const char* text, Tone tone, std::optional<StyleLanguage> language,
                    const FixedLanguage& nl, const KeepCasing& keepCasing = {}) {
    auto tokens = Tokens::split(U(text));
    Casing::apply(tokens, tone, language, keepCasing, nl);
    return S(Tokens::join(tokens));
}

// Language and keep set are fixed here, so the rows that use this helper differ only in text and
// tone.
std::string toned(const char* text, Tone tone, const FixedLanguage& nl) {
    auto tokens = Tokens::split(U(text));
    ToneRules::apply(tokens, tone, StyleLanguage::en, {}, nl);
    return S(Tokens::join(tokens));
}

} // namespace

// The answer has three values. A stop, question mark or line break before the token gives true and
// a comma gives false, while a colon, an ellipsis, a doubled stop or a stop after an abbreviation
// leaves it open. A digit before the stop is no abbreviation: "1. Then" is true, "Pens etc. Then"
// is undecided.
TEST(CasingStartsSentence, DecidesFromThePrecedingTokens) {
    // An empty optional compares unequal to one that holds false, so a row can tell "no answer"
    // from "no".
    const std::optional<bool> undecided;
    struct Case {
        const char* text;
        // Counts tokens, not characters, and each punctuation mark is a token: "Wait.. then"
        // splits into Wait, two stops and then, which puts the last word at 3.
        std::size_t index;
        std::optional<bool> expected;
    } cases[] = {
        {"Hello there", 0, true},
        {"Hello there", 1, false},
        {"Really? Yes", 2, true},
        {"Stop! Now", 2, true},
        {"So, yes", 2, false},
        {"go - then", 2, false},
        {"go; then", 2, false},
        {"Go: then", 2, undecided},
        {"Wait\u2026 then", 2, undecided},
        {"Wait.. then", 3, undecided},
        {". Then", 1, true},
        {"! Then", 1, true},
        {"Go.. Then", 3, undecided},
        {"(. Then", 2, true},
        {"1. Then", 2, true},
        {"Pens etc. Then", 3, undecided},
        {"The U.S. Then", 3, undecided},
        {"Ask Dr. Who", 3, undecided},
        {"a\nthen", 1, true},
        {"a,\nthen", 2, true},
        // An opening mark inherits the position of the word it opens.
        {"Go! (Then", 3, true},
        {"go, (then", 3, false},
        {"\u00BFQu\u00E9", 1, true},
        {"go ( then", 2, undecided},
        {"Say \"hi", 2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Casing::startsSentence(Tokens::split(U(c.text)), c.index), c.expected)
            << c.text << " at " << c.index;
    }
}

// A capital can be kept because of the word itself, a name tag, the keep set or German spelling.
// Under German rules a word is lowered only when its tag marks a function word, so an untagged
// Haus stays and the adverb Dann does not.
TEST(CasingKeepsCapital, NamesCalendarWordsAndGermanContentWordsKeepTheirCapital) {
    FixedLanguage nl;
    // Tags are registered for the capitalised spelling that the rows ask about. Haus has none,
    // which is what its row relies on.
    nl.name("Paris", NameType::placeName)
        .word("Dann", LexicalClass::adverb)
        .word("Gehen", LexicalClass::verb)
        .word("Die", LexicalClass::determiner)
        .word("Tomorrow", LexicalClass::noun);
    struct Case {
        const char* word;
        std::optional<StyleLanguage> language;
        bool expected;
    } cases[] = {
        {"I", StyleLanguage::en, true},         {"NASA", StyleLanguage::en, true},
        {"Monday", StyleLanguage::en, true},    {"Mai", StyleLanguage::fr, true},
        {"Sie", StyleLanguage::de, true},       {"Paris", StyleLanguage::en, true},
        {"Tomorrow", StyleLanguage::en, false}, {"Tomorrow", StyleLanguage::fr, false},
        {"Haus", StyleLanguage::de, true},  // no tag: kept
        {"Gehen", StyleLanguage::de, true}, // a verb is no function word
        {"Dann", StyleLanguage::de, false}, // adverb
        {"Die", StyleLanguage::de, false},  // determiner
        {"Dann", std::nullopt, false},      // no language decides like German
        {"Haus", std::nullopt, true},           {"Sorvane", StyleLanguage::en, true}, // in keepCasing
    };
    for (const auto& c : cases) {
        // keepsCapital takes the surrounding text and the position of the word in it, so the word
        // is placed at 0 with a tail behind it as context.
        const icu::UnicodeString text = U(c.word) + U(" is here");
        EXPECT_EQ(Casing::keepsCapital(U(c.word), text, 0, c.language, keep({"Sorvane"}), nl), c.expected)
            << c.word;
    }
}

// A soft break is a ". " that may not be a real sentence end. When the next word need not keep its
// capital, the stop goes and the word is lowered. Otherwise both stay, as they do after an
// abbreviation, where the stop belongs to the word before.
TEST(CasingRejoin, UndoesSoftBreaksBeforeWordsThatDoNotKeepTheirCapital) {
    FixedLanguage en;
    en.name("Paris", NameType::placeName);
    FixedLanguage de;
    de.speaking("de").word("Dann", LexicalClass::adverb).word("Morgen", LexicalClass::noun);
    FixedLanguage none;
    none.unknownLanguage().word("Dann", LexicalClass::adverb);
    struct Case {
        const char* text;
        // Offsets of the first letter after the break, in UTF-16 units of the original text. In
        // "Go. Now. Then stop" they are 4 and 9, and 9 stays valid although the first stop is
        // removed too. Order and duplicates make no difference.
        std::vector<std::int32_t> breaks;
        const FixedLanguage* nl;
        const char* expected;
    } cases[] = {
        {"We should go. Tomorrow maybe", {14}, &en, "We should go tomorrow maybe"},
        {"We land. Paris is next", {9}, &en, "We land. Paris is next"},
        {"See you. Monday works", {9}, &en, "See you. Monday works"},
        {"Fine. I agree", {6}, &en, "Fine. I agree"},
        {"Fine. I'm in", {6}, &en, "Fine. I'm in"},
        {"Fine. Sorvane rocks", {6}, &en, "Fine. Sorvane rocks"},
        {"Bring pens etc. Tomorrow we go", {16}, &en, "Bring pens etc. Tomorrow we go"},
        {"We meet at the U.S. Embassy", {20}, &en, "We meet at the U.S. Embassy"},
        {"Go. Now. Then stop", {4, 9, 9}, &en, "Go now then stop"},
        {"Go. Now. Then stop", {9, 4}, &en, "Go now then stop"},
        // Out of range, not after ". ", or before a lower-case word: ignored.
        {"Go. Now", {0, 1, 7, 99, -3, 2, 3}, &en, "Go. Now"},
        {"Go, Now", {4}, &en, "Go, Now"},
        {"Go. now", {4}, &en, "Go. now"},
        {"Wait... Then go", {8}, &en, "Wait... Then go"},
        {"Go. 3D", {4}, &en, "Go. 3D"},
        {"Wir gehen. Morgen kommt er", {11}, &de, "Wir gehen. Morgen kommt er"},
        {"Wir gehen. Dann kommt er", {11}, &de, "Wir gehen dann kommt er"},
        {"Wir gehen. Dann kommt er", {11}, &none, "Wir gehen dann kommt er"},
        {"Wir gehen. Haus kommt", {11}, &none, "Wir gehen. Haus kommt"},
        {"Nothing. Else", {}, &en, "Nothing. Else"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S(Casing::rejoin(U(c.text), c.breaks, keep({"Sorvane"}), *c.nl)), c.expected) << c.text;
    }
}

TEST(CasingRejoin, AsksOnePairOfTaggersForAllBreaks) {
    FixedLanguage nl;
    nl.name("Paris", NameType::placeName);
    // The breaks sit at 7, 25 and 40, before Tomorrow, Paris and Then. Paris is a registered name,
    // so only the first and last are undone.
    const icu::UnicodeString text = U("We go. Tomorrow we land. Paris is next. Then home");
    EXPECT_EQ(S(Casing::rejoin(text, {7, 25, 40}, {}, nl)),
              "We go tomorrow we land. Paris is next then home");
    // Three breaks must share the taggers. Creating even one for each break would already exceed
    // the limit.
    EXPECT_LE(nl.taggersCreated, 2);
}

// Runs of blanks and tabs shrink to one space, but line breaks stay. Capitals alone do not settle
// whether a text is shouted: "HELLO. YES I AM" is lowered and "OK FINE" is not. The lone English i
// is raised with either apostrophe. In German "i'm" stays, and only the first i changes, because
// it opens the text.
TEST(CasingNormalize, CollapsesBlanksUnshoutsAndCapitalises) {
    FixedLanguage en;
    FixedLanguage de;
    de.speaking("de");
    struct Case {
        const char* text;
        const FixedLanguage* nl;
        const char* expected;
    } cases[] = {
        {"I WANT THIS NOW", &en, "I want this now"},
        {"Call NASA now", &en, "Call NASA now"},
        {"THANKS for that", &en, "Thanks for that"},
        {"well THANKS", &en, "Well thanks"},
        {"OK FINE", &en, "OK FINE"},
        {"HELLO. YES I AM", &en, "Hello. Yes I am"},
        {"CALL NASA TODAY", &en, "Call NASA today"}, // NASA is in keepCasing
        {"i think i'm late", &en, "I think I'm late"},
        {"i think i\u2019ll go", &en, "I think I\u2019ll go"},
        {"i think i'm late", &de, "I think i'm late"},
        {"\u00AB bonjour", &en, "\u00AB Bonjour"},
        {"\u00BFqu\u00E9 tal?", &en, "\u00BFQu\u00E9 tal?"},
        {"hello   there\t\tfriend", &en, "Hello there friend"},
        {"one two\n\nthree", &en, "One two\n\nthree"},
        {"xkcd comics", &en, "xkcd comics"},       // in keepCasing
        {"iPhone is here", &en, "iPhone is here"}, // capitals after the first letter stay
        {"", &en, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S(Casing::normalize(U(c.text), keep({"NASA", "xkcd", "iPhone"}), *c.nl)), c.expected)
            << c.text;
    }
}

TEST(CasingApply, SetsSentenceStartsAndLowersStrayCapitals) {
    // Sorvane is tagged as a verb just like Use, so its row shows that the keep set wins over a
    // tag that would otherwise allow lowering.
    FixedLanguage nl;
    nl.word("Meet", LexicalClass::verb)
        .word("Lord", LexicalClass::noun)
        .word("Of", LexicalClass::preposition)
        .word("The", LexicalClass::determiner)
        .word("Rings", LexicalClass::noun)
        .word("Boss", LexicalClass::noun)
        .word("Go", LexicalClass::verb)
        .word("Use", LexicalClass::verb)
        .word("Sorvane", LexicalClass::verb)
        .word("Gehen", LexicalClass::verb)
        .word("Then", LexicalClass::adverb)
        .name("Paris", NameType::placeName);
    struct Case {
        const char* text;
        Tone tone;
        std::optional<StyleLanguage> language;
        const char* expected;
    } cases[] = {
        {"hello. this works", Tone::formal, StyleLanguage::en, "hello. This works"},
        {"done! don't-stop now", Tone::casual, StyleLanguage::en, "done! Don't-stop now"},
        {"done. 3d prints", Tone::formal, StyleLanguage::en, "done. 3d prints"},
        {"done. eBay sells", Tone::formal, StyleLanguage::en, "done. eBay sells"},
        {"Let's Meet tomorrow", Tone::formal, StyleLanguage::en, "Let's meet tomorrow"},
        {"Let's Party tomorrow", Tone::formal, StyleLanguage::en, "Let's Party tomorrow"}, // no tag
        {"The Lord Of The Rings", Tone::formal, StyleLanguage::en, "The Lord Of The Rings"},
        {"I met The Boss", Tone::formal, StyleLanguage::en, "I met The Boss"},
        {"I saw The cat", Tone::formal, StyleLanguage::en, "I saw the cat"},
        {"we met Dr Go today", Tone::formal, StyleLanguage::en, "we met Dr Go today"},
        // A kept capital is never lowered, and it anchors a run of capitals next to it.
        {"we use Sorvane daily", Tone::formal, StyleLanguage::en, "we use Sorvane daily"},
        {"we Use Sorvane daily", Tone::formal, StyleLanguage::en, "we Use Sorvane daily"},
        {"we Use it", Tone::formal, StyleLanguage::en, "we use it"},
        {"we Go to Paris", Tone::formal, StyleLanguage::en, "we go to Paris"},
        {"Pens etc. Then we go", Tone::formal, StyleLanguage::en, "Pens etc. Then we go"},
        {"pens etc. then we go", Tone::formal, StyleLanguage::en, "pens etc. then we go"},
        {"wir Gehen heute", Tone::formal, StyleLanguage::de, "wir Gehen heute"},
        {"wir Gehen heute", Tone::formal, std::nullopt, "wir Gehen heute"}, // dominant German
        {"Hey there. Monday works. Paris too", Tone::veryCasual, StyleLanguage::en,
         "hey there. Monday works. Paris too"},
        {"May we go? March on. June it is", Tone::veryCasual, StyleLanguage::en,
         "may we go? march on. June it is"},
        {"I think so. NASA called. Sorvane too", Tone::veryCasual, StyleLanguage::en,
         "I think so. NASA called. Sorvane too"},
        {"Fine. then we Go", Tone::veryCasual, StyleLanguage::en, "fine. then we go"},
    };
    for (const auto& c : cases) {
        // speaking changes the object it is called on. Working on a copy keeps German from leaking
        // out of the row without a language into the rows after it.
        FixedLanguage copy = nl;
        if (!c.language) copy.speaking("de");
        EXPECT_EQ(applied(c.text, c.tone, c.language, copy, keep({"Sorvane"})), c.expected) << c.text;
    }
}

TEST(CasingApply, CreatesTwoTaggersPerCallWhateverTheLength) {
    FixedLanguage nl;
    nl.word("Meet", LexicalClass::verb);
    std::string text = "so";
    // Each round adds five tokens, so the list grows to 1001. A tagger created per word or per
    // sentence would show up clearly in the count.
    for (int k = 0; k < 200; ++k)
        text += " we Meet. then Paris";
    auto tokens = Tokens::split(U(text.c_str()));
    Casing::apply(tokens, Tone::formal, StyleLanguage::en, {}, nl);
    EXPECT_EQ(nl.taggersCreated, 2);
    // The tokens begin so, we, Meet, stop, then, Paris. Index 2 is therefore the stray capital and
    // index 4 the sentence start, which proves that the pass did its work with only two taggers.
    EXPECT_EQ(S(tokens[2].text), "meet");
    EXPECT_EQ(S(tokens[4].text), "Then");
}

// The final stop goes only when it is a plain sentence end: an abbreviation keeps it, and so does
// a text that is nothing but a stop. The comma goes only after a greeting with something behind
// it, so "Hey," and "Great, thanks" stay. "Hey, you." loses both marks.
TEST(ToneRules, CasualTonesDropTheFinalStopAndTheGreetingComma) {
    FixedLanguage nl;
    struct Case {
        const char* text;
        Tone tone;
        const char* expected;
    } cases[] = {
        {"See you at 5.", Tone::formal, "See you at 5."},
        {"See you at 5.", Tone::casual, "See you at 5"},
        {"See you at 5.", Tone::veryCasual, "see you at 5"},
        {"Bring snacks, drinks etc.", Tone::casual, "Bring snacks, drinks etc."},
        {"Thanks, see you at 3 p.m.", Tone::casual, "Thanks, see you at 3 p.m."},
        {"He said (yes).", Tone::casual, "He said (yes)"},
        {"Really?", Tone::casual, "Really?"},
        {"Wait\u2026", Tone::casual, "Wait\u2026"},
        {"Go!", Tone::casual, "Go!"},
        {".", Tone::casual, "."},
        {"Hey, are you free", Tone::formal, "Hey, are you free"},
        {"Hey, are you free", Tone::casual, "Hey are you free"},
        {"Hey,", Tone::casual, "Hey,"},
        {"Hey, you.", Tone::casual, "Hey you"},
        {"Bonjour, \u00E7a va.", Tone::casual, "Bonjour \u00E7a va"},
        {"Great, thanks", Tone::casual, "Great, thanks"},
        {"", Tone::casual, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toned(c.text, c.tone, nl), c.expected) << c.text;
}

TEST(CasingFit, AdaptsTheFirstCapitalAndFinalStopToTheInsertionPoint) {
    FixedLanguage en;
    en.name("Paris", NameType::placeName);
    FixedLanguage de;
    de.speaking("de");
    struct Case {
        const char* text;
        const char* before;
        const char* after;
        const FixedLanguage* nl;
        const char* expected;
    } cases[] = {
        {"Great idea.", "I think ", "", &en, "great idea."},
        {"Great idea.", "I think ", " and more", &en, "great idea"},
        {"Great idea.", "I think \t", "\tand more", &en, "great idea"},
        {"Great idea.", "Done. ", "", &en, "Great idea."},
        {"Great idea.", "", "", &en, "Great idea."},
        {"Great idea.", "  \t", "", &en, "Great idea."},
        {"Great idea.", "   ", "and more", &en, "Great idea"},
        {"Great idea.", "Note:", "", &en, "Great idea."},
        {"Great idea.", "He said \"", "", &en, "Great idea."},
        {"Great idea.", "(", "", &en, "Great idea."},
        {"Great idea.", "line\n", "", &en, "Great idea."},
        {"Great idea.", "I think ", "And more", &en, "great idea."},
        {"I agree", "Well ", "", &en, "I agree"},
        {"Paris is nice.", "I think ", "", &en, "Paris is nice."},
        {"Sorvane works.", "I think ", "", &en, "Sorvane works."},
        {"Die Idee", "Ich finde ", "", &de, "die Idee"},
        {"Gute Idee", "Ich finde ", "", &de, "Gute Idee"},
        {"Bring pens etc.", "", "and more", &en, "Bring pens etc."},
        {"Wait...", "", " and", &en, "Wait..."},
        {"", "I think ", "and", &en, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S(Casing::fit(U(c.text), U(c.before), U(c.after), keep({"Sorvane"}), *c.nl)), c.expected)
            << c.text << " after \"" << c.before << "\" before \"" << c.after << "\"";
    }
    // A German function word in keepCasing keeps its capital.
    EXPECT_EQ(S(Casing::fit(U("Die Idee"), U("Ich finde "), U(""), keep({"Die"}), de)), "Die Idee");
}

TEST(CasingInsertionAids, AnswerTheInserterQuestions) {
    struct SpaceCase {
        // Held as a string because the emoji takes two UTF-16 units and would not fit a single
        // char16_t.
        const char* ch;
        bool expected;
    } spaces[] = {
        {"a", true},       {".", true},       {"\U0001F44D", true}, {" ", false},
        {"\n", false},     {"\t", false},     {"\u00A0", false},    {"(", false},
        {"[", false},      {"{", false},      {"\u201C", false},    {"\u2018", false},
        {"\u00AB", false}, {"\u00BF", false}, {"\u00A1", false},    {")", true},
    };
    for (const auto& c : spaces)
        EXPECT_EQ(Casing::spaceAfter(U(c.ch)), c.expected) << c.ch;

    // A list needs at least two numbered lines, has to begin with one, and needs a blank after
    // each stop. A single item, a heading on top or "1.Apples" is enough to fail.
    EXPECT_TRUE(Casing::isList(U("1. Apples\n2. Pears")));
    EXPECT_TRUE(Casing::isList(U("1. Apples\n2. Pears\n3. Plums")));
    EXPECT_FALSE(Casing::isList(U("1. Apples")));
    EXPECT_FALSE(Casing::isList(U("Shopping:\n1. Apples\n2. Pears")));
    EXPECT_FALSE(Casing::isList(U("1.Apples\n2. Pears")));

    struct WordCase {
        const char* text;
        const char* expected;
    } words[] = {
        {"don't stop", "don't"},         {"well-known.", "well-known"},
        {"\u00BFQu\u00E9", ""},          {"3D printer", "3D"},
        {"I\u2019m in", "I\u2019m"},     {"", ""},
        {"Tomorrow, maybe", "Tomorrow"},
    };
    for (const auto& c : words)
        EXPECT_EQ(S(Casing::firstWord(U(c.text))), c.expected) << c.text;

    // The text ends before the stop in question, so "etc" matches and "go." with its own stop does
    // not. Trailing white space and case are ignored.
    struct AbbreviationCase {
        const char* text;
        bool expected;
    } abbreviations[] = {
        {"see etc", true}, {"the U.S", true}, {"ask Mr", true}, {"z.B", true}, {"Bring pens", false},
        {"", false},       {"go.", false},    {"etc  ", true},  {"Etc", true}, {"vs\n", true},
    };
    for (const auto& c : abbreviations)
        EXPECT_EQ(Casing::endsWithAbbreviation(U(c.text)), c.expected) << c.text;

    // The same German text gets three answers, so the result comes from the language nl reports
    // and not from the words. An unknown language counts as no here, whereas rejoin above keeps
    // the capital of an untagged Haus in that case.
    FixedLanguage nl;
    EXPECT_FALSE(Casing::capitalisesNouns(U("Die Idee"), nl));
    nl.speaking("de");
    EXPECT_TRUE(Casing::capitalisesNouns(U("Die Idee"), nl));
    nl.unknownLanguage();
    EXPECT_FALSE(Casing::capitalisesNouns(U("Die Idee"), nl));
}

TEST(CasingLanded, TellsWhetherTheInsertionShowsInTheField) {
    struct Case {
        const char* text;
        const char* before;
        const char* after;
        bool expected;
    } cases[] = {
        {"Hello there.", "abc", "abc Hello there.", true},
        {"Hello there.", "abc", "abc", false},
        {"Hello there.", "abc", "abc hello THERE", true},
        {"Caf\u00E9 au lait", "", "cafe au lait", true},
        {"cafe", "", "Cafe\u0301", true},
        {"...", "same", "same", true},
        {"  \n", "", "", true},
        {"Hello", "a", "b", false},
        {"\u00ABHello\u00BB", "", "say Hello", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Casing::landed(U(c.text), U(c.before), U(c.after)), c.expected)
            << c.text << " in " << c.after;
}
