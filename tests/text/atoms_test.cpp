// Which stretches of text are atoms — web and e-mail addresses, file paths, numbers with their
// separators — and how the style tokens carry them: whole, as one word, without the punctuation that
// closes the sentence around them.
#include "support/TextSupport.h"
#include "text/Atoms.h"
#include "text/Tokens.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace sorvane::text;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// The address at the start of text as "kind:text", or "none".
std::string addressAtStart(const std::string& text) {
    const icu::UnicodeString u = U(text);
    // The search starts at index 0, so an address further along in the text is not found; a case
    // has to begin with the candidate itself.
    const auto found = Atoms::address(u, 0);
    if (!found) return "none";
    // A kind other than web or e-mail is printed as "path:", so a kind added to Atoms would show
    // up under that prefix until it gets a branch here.
    const char* kind = found->kind == Atoms::Kind::webAddress     ? "web:"
                       : found->kind == Atoms::Kind::emailAddress ? "mail:"
                                                                  : "path:";
    // The constructor's third argument is a length. It can be found->end only because the search
    // began at 0; with another start it would have to be the end minus that start.
    return kind + S(icu::UnicodeString(u, 0, found->end));
}

// Splits the text and marks each token "w:" for a word or "o:" for the rest. Spaces between words
// yield no entry in the expected lists, so a case checks both where the text is cut and how each
// piece is classed.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    for (const Tok& t : Tokens::split(U(text)))
        out.push_back((t.isWord ? "w:" : "o:") + S(t.text));
    return out;
}

} // namespace

// The part after the prefix is the exact stretch taken, so these cases fix its end as well as its
// kind. A closing bracket stays when its opening one is inside the address: "Foo_(bar))" keeps the
// first ")" and drops the second.
TEST(AtomsAddress, RecognisesAddressesAndPathsAndLeavesTheClosingPunctuation) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"https://example.com/docs?id=5. it", "web:https://example.com/docs?id=5"},
        {"http://localhost:8080/a_b", "web:http://localhost:8080/a_b"},
        {"ftp://files.example.org/pub,", "web:ftp://files.example.org/pub"},
        {"mailto:anna@example.com", "web:mailto:anna@example.com"},
        {"www.example.com/path?q=1, it", "web:www.example.com/path?q=1"},
        {"WWW.Example.NET", "web:WWW.Example.NET"},
        {"example.com.", "web:example.com"},
        {"example.com:8080/x?", "web:example.com:8080/x"},
        {"sorvane.app/download", "web:sorvane.app/download"},
        {"spiegel.de!", "web:spiegel.de"},
        {"müller.de", "web:müller.de"},
        {"en.wikipedia.org/wiki/Foo_(bar))", "web:en.wikipedia.org/wiki/Foo_(bar)"},
        {"info.email@example.com today", "mail:info.email@example.com"},
        {"anna+news@mail.example.de,", "mail:anna+news@mail.example.de"},
        {"INFO@EXAMPLE.COM", "mail:INFO@EXAMPLE.COM"},
        {"/etc/hosts.", "path:/etc/hosts"},
        {"~/notes.txt", "path:~/notes.txt"},
        {"./run.sh;", "path:./run.sh"},
        {"../lib/x", "path:../lib/x"},
        {"src/app/main.cpp, ok", "path:src/app/main.cpp"},
        // Abbreviations, pairs and words that only look like one.
        {"U.S.", "none"},
        {"e.g.", "none"},
        {"z.B.", "none"},
        {"p.m.", "none"},
        {"Co.KG", "none"},
        {"3.50", "none"},
        {"Dr.med", "none"},
        {"example.com's", "none"},
        {"and/or", "none"},
        {"km/h", "none"},
        {"TCP/IP.", "none"},
        {"me@host", "none"},
        {"/ or", "none"},
        {"~", "none"},
        {"https://", "none"},
        {"hello", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addressAtStart(c.text), c.expected) << c.text;
}

// Brackets the size limits from both sides without fixing the exact values, once for paths of many
// segments and once for a long host name.
TEST(AtomsAddress, ALongerRunThanAnyAddressIsNone) {
    std::string segments;
    for (int i = 0; i < 33; ++i)
        segments += "a/";
    // 33 segments of "a/" and the file name make 71 characters, which is refused. Dropping the
    // first 6 characters removes three segments, and the remaining 65 characters are still taken
    // whole as a path.
    EXPECT_EQ(addressAtStart(segments + "x.txt"), "none");
    EXPECT_EQ(addressAtStart(segments.substr(6) + "x.txt"), "path:" + segments.substr(6) + "x.txt");
    // With ".com" added, the name of 254 characters is refused and the one of 244 is accepted.
    EXPECT_EQ(addressAtStart(std::string(250, 'a') + ".com"), "none");
    EXPECT_EQ(addressAtStart(std::string(240, 'a') + ".com"), "web:" + std::string(240, 'a') + ".com");
}

TEST(AtomsAddress, BeginsOnlyWhereAWordMayBegin) {
    // After a letter, a slash is no path and a host no address: "and/or" is two words and a slash.
    EXPECT_FALSE(Atoms::address(U("and/or"), 3));
    // Index 1 is the "e" after the "x". What follows would be an address by itself, so only the
    // letter before it rules it out; in the next check a bracket stands there and the address is
    // found.
    EXPECT_FALSE(Atoms::address(U("xexample.com"), 1));
    EXPECT_TRUE(Atoms::address(U("(example.com)"), 1));
    // A position beyond the end, here 5 in a text of length 2, has to give no address.
    EXPECT_FALSE(Atoms::address(U("ab"), 5));
}

TEST(AtomsDigitJoin, JoinsTheGroupsOfOneNumberOnly) {
    struct Case {
        std::string text;
        std::int32_t pos, expected;
    } cases[] = {
        {"3,50", 1, 1},      {"1,000", 1, 1}, {"3.5", 1, 1},        {"5:30", 1, 1},
        {"12/05", 2, 1},     {"1'000", 1, 1}, {"1\u00a0000", 1, 1}, {"1\u202f000 €", 1, 1},
        {"1, 2", 1, 0},      {"a,5", 1, 0},   {"3,", 1, 0},         {"1\u00a00000", 1, 0},
        {"1\u00a000", 1, 0}, {"1 000", 1, 0}, {",5", 0, 0},         {"5,x", 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Atoms::digitJoin(U(c.text), c.pos), c.expected) << c.text << " at " << c.pos;
}

TEST(AtomsInTokens, AnAtomIsOneWordAndTheRestSplitsAsBefore) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"Das kostet 3,50 Euro, nein", {"w:Das", "w:kostet", "w:3,50", "w:Euro", "o:,", "w:nein"}},
        {"1,000,000 or 1, 2", {"w:1,000,000", "w:or", "w:1", "o:,", "w:2"}},
        {"1\u00a0000,50 €", {"w:1\u00a0000,50", "o:€"}},
        {"on 12/05/2024", {"w:on", "w:12/05/2024"}},
        {"see https://example.com/docs?id=5. it",
         {"w:see", "w:https://example.com/docs?id=5", "o:.", "w:it"}},
        {"(www.example.com)", {"o:(", "w:www.example.com", "o:)"}},
        {"to anna+news@example.com,", {"w:to", "w:anna+news@example.com", "o:,"}},
        {"in ~/notes.txt.", {"w:in", "w:~/notes.txt", "o:."}},
        {"/etc/hosts", {"w:/etc/hosts"}},
        // Unchanged: joiners still make words, and a slash between words is no path.
        {"5pm 5-year-old", {"w:5pm", "w:5-year-old"}},
        {"and/or", {"w:and", "o:/", "w:or"}},
        {"U.S.", {"w:U.S", "o:."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words(c.text), c.tokens) << c.text;
}

// Capitalizing the first letter would alter what the user has to type or click, so an address as
// the first word of a sentence keeps its case.
TEST(AtomsInTokens, CapitalizeLeavesAnAddressAlone) {
    for (const char* text : {"example.com", "info@example.com", "src/main.cpp"}) {
        Tok token{U(text), true, {}};
        Tokens::capitalize(token);
        EXPECT_EQ(S(token.text), text);
        EXPECT_TRUE(Tokens::isAddress(token)) << text;
    }
    // The counterpart to the loop: a capitalize that did nothing would pass the cases above, but
    // not this one.
    Tok plain{U("example"), true, {}};
    Tokens::capitalize(plain);
    EXPECT_EQ(S(plain.text), "Example");
    EXPECT_FALSE(Tokens::isAddress(plain));
}
