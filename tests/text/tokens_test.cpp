/*
 * Checks the token layer that the styling steps build on. Tokens::split cuts text into word and
 * non-word tokens, each holding the whitespace before it, and Tokens::join puts them back
 * together; capitalize, atSentenceStart and remove then work on that list. The Chars helpers
 * beneath supply cluster boundaries, character classes and case mapping, all by user-visible
 * character rather than by code unit. One test compares the cluster boundaries with ICU's own
 * iterator.
 */
#include "support/TextSupport.h"
#include "text/Chars.h"
#include "text/Tokens.h"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/brkiter.h>

using namespace sorvane::text;
using sorvane::testing::other;
using sorvane::testing::S;
using sorvane::testing::U;
using sorvane::testing::word;

namespace {

// The texts of the tokens, each prefixed by its space and marked "w:" for words and "o:" otherwise.
std::vector<std::string> describe(const TokenList& tokens) {
    std::vector<std::string> out;
    for (const Tok& t : tokens)
        out.push_back(S(t.space) + (t.isWord ? "w:" : "o:") + S(t.text));
    return out;
}

} // namespace

// A joiner such as a point, hyphen or apostrophe belongs to a word only with a word character on
// both sides. In "U.S." the first point is inside the word and the last becomes a token; in "a--b"
// neither hyphen qualifies. Whitespace is stored on the token after it, so trailing blanks belong
// to no token and vanish.
TEST(TokensSplit, WordsJoinersAndOtherCharacters) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"don't", {"w:don't"}},
        {"I’ll", {"w:I’ll"}},
        {"e-mail", {"w:e-mail"}},
        {"snake_case", {"w:snake_case"}},
        {"3.5", {"w:3.5"}},
        {"me@host.org", {"w:me@host.org"}},
        {"10:30", {"w:10:30"}},
        {"U.S.", {"w:U.S", "o:."}},
        {"well-", {"w:well", "o:-"}},
        {"5-", {"w:5", "o:-"}},
        {"C++", {"w:C", "o:+", "o:+"}},
        {"a--b", {"w:a", "o:-", "o:-", "w:b"}},
        {"-a", {"o:-", "w:a"}},
        {"Hello,  world!", {"w:Hello", "o:,", "  w:world", "o:!"}},
        {"  hi  ", {"  w:hi"}},
        {"a\n\nb", {"w:a", "\n\nw:b"}},
        {"½ x²", {"w:½", " w:x²"}},
        {"Ünïcödé naïve", {"w:Ünïcödé", " w:naïve"}},
        // Combining marks stay with their letter; a decomposed "é" is one character of the word.
        {"cafe\u0301 ok", {"w:cafe\u0301", " w:ok"}},
        {"Привет, мир", {"w:Привет", "o:,", " w:мир"}},
        {"日本語です。", {"w:日本語です", "o:。"}},
        // Emoji with modifiers and joiners are one non-word token each.
        {"ok 👍🏽!", {"w:ok", " o:👍🏽", "o:!"}},
        {"👨‍👩‍👧 hi", {"o:👨‍👩‍👧", " w:hi"}},
        {"🇫🇷🇩🇪", {"o:🇫🇷", "o:🇩🇪"}},
        {"$5", {"o:$", "w:5"}},
        {"a\r\nb", {"w:a", "\r\nw:b"}},
        // A character's class is that of its first scalar: a joiner carrying a combining mark still joins.
        {"a.\u0301b", {"w:a.\u0301b"}},
        {"a.\u0301", {"w:a", "o:.\u0301"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(Tokens::split(U(c.text))), c.tokens) << c.text;
    }
}

// Inner whitespace comes back exactly, tabs, line breaks and no-break spaces included. Leading
// blanks are stored on the first token but join omits them; trailing ones were already lost in
// split.
TEST(TokensSplit, JoinRebuildsTheTextWithoutLeadingAndTrailingWhitespace) {
    struct Case {
        std::string text, joined;
    } cases[] = {
        {"", ""},
        {"  hi", "hi"},
        {"Hello,  world!  ", "Hello,  world!"},
        {"a\n\nb", "a\n\nb"},
        {"one\ttwo \u00a0three", "one\ttwo \u00a0three"},
        {"ok 👍🏽 e\u0301", "ok 👍🏽 e\u0301"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(Tokens::join(Tokens::split(U(c.text)))), c.joined) << c.text;
    EXPECT_EQ(S(Tokens::join({})), "");
    // The first token's space is dropped.
    EXPECT_EQ(S(Tokens::join({word("a", "  "), word("b", " ")})), "a b");
}

// The fast cluster path must agree with ICU's own segmentation.
TEST(Chars, ClusterBoundariesAgreeWithIcu) {
    const char* samples[] = {
        "plain ascii, text.",
        "e\u0301\u0301x",
        "\r\n\n\r",
        "👍🏽👋🏿x",
        "👨‍👩‍👧‍👦!",
        "🇫🇷🇩🇪🇮🇹",
        "각각 각",
        "क्षि नमस्ते",
        "a\u200db",
        "Ünïcödé\u0308",
        "\u0301start",
        "x\u0903y",
    };
    UErrorCode status = U_ZERO_ERROR;
    // The factory hands over ownership of the iterator, so the smart pointer has to delete it.
    std::unique_ptr<icu::BreakIterator> bi(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    for (const char* sample : samples) {
        const icu::UnicodeString text = U(sample);
        // The iterator refers to this string without copying it, so the text must stay unchanged
        // until the loop over the boundaries is done.
        bi->setText(text);
        std::vector<int32_t> expected, actual;
        // Both lists hold the end offset of each cluster in UTF-16 units. Zero is left out and the
        // text length is the last entry, so the two can be compared directly.
        for (int32_t b = bi->next(); b != icu::BreakIterator::DONE; b = bi->next())
            expected.push_back(b);
        // The end of one cluster is the start of the next; the loop finishes only because each
        // call moves forward.
        for (int32_t p = 0; p < text.length();)
            actual.push_back(p = Chars::clusterEnd(text, p));
        EXPECT_EQ(actual, expected) << sample;
    }
}

TEST(Chars, ClassesAndCase) {
    for (char16_t j : Tokens::joiners)
        EXPECT_TRUE(Chars::isJoiner(j)) << static_cast<int>(j);
    EXPECT_FALSE(Chars::isJoiner(u'/'));
    EXPECT_TRUE(Chars::isNumber(U"½"[0]));
    EXPECT_TRUE(Chars::isNumber(U"²"[0]));
    EXPECT_TRUE(Chars::isNumber(U"٣"[0]));
    EXPECT_TRUE(Chars::isLetter(U"ß"[0]));
    EXPECT_TRUE(Chars::isWhitespace(0x2028));
    EXPECT_TRUE(Chars::isPunctuation(u'#'));
    // Plus and dollar are symbols in Unicode, not punctuation, unlike the number sign above.
    EXPECT_FALSE(Chars::isPunctuation(u'+'));
    EXPECT_FALSE(Chars::isPunctuation(u'$'));
    // Cased is wider than upper or lower: the titlecase digraph is cased yet neither of the two,
    // while digits, ideographs and emoji are none of the three.
    struct Case {
        std::string ch;
        bool upper, lower, cased;
    } cases[] = {
        {"A", true, false, true},       {"a", false, true, true},       {"É", true, false, true},
        {"E\u0301", true, false, true}, {"e\u0301", false, true, true}, {"ß", false, true, true},
        {"ǅ", false, false, true},      {"1", false, false, false},     {"日", false, false, false},
        {"Σ", true, false, true},       {"👍", false, false, false},
    };
    for (const auto& c : cases) {
        const icu::UnicodeString t = U(c.ch);
        EXPECT_EQ(Chars::isUppercase(t, 0, t.length()), c.upper) << c.ch;
        EXPECT_EQ(Chars::isLowercase(t, 0, t.length()), c.lower) << c.ch;
        EXPECT_EQ(Chars::isCased(t, 0, t.length()), c.cased) << c.ch;
    }
    // Case mapping can change the length, here from six letters to seven, so offsets into the old
    // text do not carry over.
    EXPECT_EQ(S(Chars::upper(U("straße"))), "STRASSE");
    EXPECT_EQ(S(Chars::lower(U("ÉCOLE İ"))), "école i̇");
    EXPECT_TRUE(Chars::equal(U("caf\u00e9"), U("cafe\u0301")));
    EXPECT_FALSE(Chars::equal(U("cafe"), U("café")));
    // The key is lower-cased and composed. The composition matters here because this comparison of
    // ICU strings is by code unit, unlike Chars::equal above.
    EXPECT_EQ(Chars::key(U("CAFE\u0301")), U("caf\u00e9"));
    EXPECT_EQ(Chars::uppercaseCount(U("McDonald")), 2);
    // An emoji with its skin tone and a letter with its accent are one cluster each, hence 2.
    EXPECT_EQ(Chars::clusterCount(U("👍🏽e\u0301")), 2);
}

// A word that already contains a capital is left alone, so "iPhone" and even "hELLO" keep their
// form. A leading "ij" is raised as a pair, and "ß" grows into two letters.
TEST(TokensCapitalize, UppercasesTheFirstCharacterOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"hello", "Hello"},
        {"ijs", "IJs"},
        {"ijsselmeer", "IJsselmeer"},
        {"éclair", "Éclair"},
        {"e\u0301clair", "E\u0301clair"},
        {"macOS", "macOS"},
        {"iPhone", "iPhone"},
        {"eBay", "eBay"},
        {"ß", "SS"},
        {"ßen", "SSen"},
        {"hELLO", "hELLO"},
        {"3d", "3d"},
        {"Already", "Already"},
        {"ǆemal", "Ǆemal"},
        {"привет", "Привет"},
        {"日本", "日本"},
    };
    for (const auto& c : cases) {
        Tok t = word(c.in);
        Tokens::capitalize(t);
        EXPECT_EQ(S(t.text), c.out) << c.in;
    }
    // An empty token has no first character to raise and must come through unchanged.
    Tok empty = other("");
    Tokens::capitalize(empty);
    EXPECT_EQ(S(empty.text), "");
}

TEST(TokensAtSentenceStart, SentenceEndsAndLineBreaks) {
    const TokenList tokens = Tokens::split(U("Is it? Yes, sure… ok\n- item\nnext"));
    // Is it ? Yes , sure … ok - item next: the bullet starts a line and the word after it counts too.
    const bool expected[] = {true, false, false, true, false, false, false, true, true, true, true};
    // Guards the indexing of the expected array and catches a change in how the sentence splits,
    // which would shift each later position.
    ASSERT_EQ(tokens.size(), std::size(expected));
    for (std::size_t i = 0; i < tokens.size(); ++i)
        EXPECT_EQ(Tokens::atSentenceStart(tokens, i), expected[i]) << i;
}

// The follower takes over the space of the first removed token: in "a\n\nb c", dropping "b" leaves
// "c" after the blank line. A capital passes on only when the removed word had one at a sentence
// start and the follower is a word. In "Ok. Um so" the "so" becomes "So", but in "say Um, so" it
// stays lower-case. An empty range changes nothing.
TEST(TokensRemove, RespacesTheFollowerAndPassesTheCapitalOn) {
    struct Case {
        std::string text;
        std::size_t start, end;
        std::string result;
    } cases[] = {
        {"hi", 0, 1, ""},
        {"Um, so", 0, 2, "So"},
        {"it was really, fine", 2, 3, "it was, fine"},
        {"a b c", 1, 1, "a b c"},
        {"a b c", 1, 2, "a c"},
        {"a\n\nb c", 1, 2, "a\n\nc"},   // the removed token's own space stays
        {"a(b) c", 1, 3, "a) c"},       // a closing bracket takes no space
        {"say Um, so", 1, 3, "say so"}, // not at a sentence start: no capital
        {"Ok. Um so", 2, 3, "Ok. So"},  // sentence-initial capital passes on
        {"Ok. um so", 2, 3, "Ok. so"},  // a lower-case removed word passes nothing
        {"Ok. Um, 5", 2, 4, "Ok. 5"},
        {"Ok. Um (so", 2, 3, "Ok. (so"}, // a non-word follower is not capitalised
        {"Ok. Um iPhone", 2, 3, "Ok. iPhone"},
        {"a b", 1, 7, "a"},       // an end past the list is clamped
        {"a,b c", 1, 2, "a b c"}, // a removed token without space leaves a single blank
    };
    for (const auto& c : cases) {
        // The removal edits the list in place, so each case splits its text anew.
        TokenList tokens = Tokens::split(U(c.text));
        Tokens::remove(tokens, c.start, c.end);
        EXPECT_EQ(S(Tokens::join(tokens)), c.result) << c.text;
    }
    // Built by hand to look at the token itself: join leaves out the first token's space, so only
    // a direct comparison shows that "so" gave up its blank for the spacing of "Um".
    TokenList list = {word("Um"), other(","), word("so", " ")};
    Tokens::remove(list, 0, 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], word("So"));
}
