// Snippet expansion and the checks on a cue.

#include "core/rules/SnippetExpander.h"
#include "core/rules/TextRules.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

using namespace sorvane::core;
using namespace sorvane::text;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// Checks how spoken cues are swapped for their expansions, which cues count as poor ones, and what
// the snippet editor says about a cue. Tables of cases go through SnippetExpander::apply,
// SnippetExpander::problem and TextRules::checkCue, and a failing row prints its name or cue. The
// helper sets only the cue and the expansion, so a test that needs an id reads it back from the
// stored snippet.
Snippet snippet(const std::string& cue, const std::string& expansion) {
    Snippet s;
    s.cue = cue;
    s.expansion = expansion;
    return s;
}

} // namespace

TEST(SnippetExpander, Expands) {
    const std::vector<Snippet> address = {snippet("my address", "12 Harbour Road")};
    const std::vector<Snippet> signature = {snippet("my signature", "Best regards,\nAnna Berg.")};
    const std::vector<Snippet> sentence = {snippet("sign off", "Talk soon.")};
    struct Case {
        const char* name;
        // A reference, so the named vectors must outlive the table. The row that passes {} is fine
        // as well: brace initialisation keeps its temporary alive as long as the array.
        const std::vector<Snippet>& snippets;
        std::string text;
        std::string expected;
    };
    // An utterance that is nothing but the cue ignores punctuation in and around it. Within a
    // longer text a dash may stand between the cue's words, but a full stop may not. An expansion
    // that ends in a stop swallows one following mark, so "sign off!?" becomes "Talk soon.?".
    const Case cases[] = {
        {"inside a sentence", address, "send it to my address please", "send it to 12 Harbour Road please"},
        {"whole utterance drops punctuation", address, "My address.", "12 Harbour Road"},
        {"whole utterance with a comma between", address, "\u00bfmy, address?!", "12 Harbour Road"},
        {"cue gap dash", address, "to my \u2014 address now", "to 12 Harbour Road now"},
        {"cue gap full stop does not match", address, "to my. address", "to my. address"},
        {"stop after a cue kept when the expansion has none", address, "Write to my address.",
         "Write to 12 Harbour Road."},
        {"multi-line after a sentence end starts a new line", signature, "Thanks. my signature",
         "Thanks.\nBest regards,\nAnna Berg."},
        {"multi-line drops the next stop", signature, "Thanks. my signature.",
         "Thanks.\nBest regards,\nAnna Berg."},
        {"multi-line mid-sentence stays inline", signature, "so my signature is",
         "so Best regards,\nAnna Berg. is"},
        {"expansion ending in a stop drops the spoken one", sentence, "ok then sign off. bye",
         "ok then Talk soon. bye"},
        {"only one mark dropped", sentence, "then sign off!? yes", "then Talk soon.? yes"},
        {"no snippets", {}, "My address.", "My address."},
        {"no words", address, "...", "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(SnippetExpander::apply(U(c.text), c.snippets)), c.expected) << c.name;
}

TEST(SnippetExpander, WholeUtteranceTakesTheFirstMatchingSnippet) {
    // Both cues are equal once case and repeated spaces are ignored, so only their order decides.
    const std::vector<Snippet> snippets = {snippet("my address", "first"), snippet("My  Address", "second")};
    EXPECT_EQ(S(SnippetExpander::apply(U("my address"), snippets)), "first");
}

TEST(SnippetExpander, CueProblems) {
    using P = std::optional<SnippetExpander::CueProblem>;
    struct Case {
        std::string cue;
        P expected;
    };
    // Length is counted in words: "address" has one and "..." has none. A common phrase must match
    // as a whole, so "thank you very much" passes although it begins with one.
    const Case cases[] = {
        {"address", SnippetExpander::CueProblem::tooShort},
        {"", SnippetExpander::CueProblem::tooShort},
        {"...", SnippetExpander::CueProblem::tooShort},
        {"Thank you", SnippetExpander::CueProblem::commonPhrase},
        {"in  THE", SnippetExpander::CueProblem::commonPhrase},
        {"by the way", SnippetExpander::CueProblem::commonPhrase},
        {"my address", std::nullopt},
        {"thank you very much", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnippetExpander::problem(c.cue), c.expected) << c.cue;
    // Pins the size of the list, so adding or removing a phrase means updating this number.
    EXPECT_EQ(SnippetExpander::commonPhrases.size(), 28u);
}

TEST(SnippetExpander, EditorMessagesInOrderOfPrecedence) {
    TextRules rules;
    // "thank you" is both taken and a common phrase, which lets the table show that the message
    // about a taken cue wins.
    rules.snippets = {snippet("thank you", "Thanks!"), snippet("my address", "12 Harbour Road")};
    const Uuid own = rules.snippets[1].id;
    struct Case {
        std::string cue;
        std::optional<Uuid> except;
        std::string message;
        bool canSave;
    };
    // The message and canSave are separate: "see you" gives a warning but can be saved, while a
    // blank cue can't be saved and gives no message. Passing the snippet's own id lets it keep its
    // cue while being edited.
    const Case cases[] = {
        {"My  Address", std::nullopt, "You already have a snippet for this cue.", false},
        {"my address", own, "", true},
        {"Thank you", std::nullopt, "You already have a snippet for this cue.", false},
        {"see you", std::nullopt, "People say this a lot \u2014 it may expand when you don't mean it.", true},
        {"home", std::nullopt, "Use two or more words, so everyday speech doesn't trigger it.", false},
        {"   ", std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        const auto check = rules.checkCue(c.cue, c.except);
        EXPECT_EQ(std::string(check.message), c.message) << c.cue;
        EXPECT_EQ(check.canSave, c.canSave) << c.cue;
    }
}
