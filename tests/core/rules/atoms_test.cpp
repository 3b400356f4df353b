// Every step of the finishing pipeline leaves the inside of an atom — a web address, an e-mail address,
// a file path, a number — as it came; a step may still drop or replace the atom as a whole.
#include "core/rules/CompiledRules.h"
#include "core/rules/SnippetExpander.h"
#include "core/rules/TextRules.h"
#include "core/rules/Vocabulary.h"
#include "support/FixedLanguage.h"
#include "support/TextSupport.h"
#include "text/Casing.h"
#include "text/Style.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace sorvane::core;
using namespace sorvane::text;
using sorvane::testing::FixedLanguage;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// Each helper fixes a step's settings and returns a function from text to text, so one table can
// run quite different steps in the same way. U and S convert at the edges, which lets the rows be
// written as plain strings.
class AtomsInEveryStep : public ::testing::Test {
protected:
    using Step = std::function<std::string(const std::string&)>;

    // The settings are captured by value because the returned function runs long after this call
    // has ended.
    Step clean(StyleOptions options, StyleLanguage language = StyleLanguage::en) const {
        return [=](const std::string& t) { return S(Style::clean(U(t), options, language)); };
    }
    // Captures the fixture as well, since nl_ is read when the step runs; such a step must not
    // outlive its test.
    Step format(StyleOptions options, std::optional<StyleLanguage> language = StyleLanguage::en) const {
        return [=, this](const std::string& t) { return S(Style::format(U(t), options, language, {}, nl_)); };
    }
    Step normalize() const {
        return [this](const std::string& t) { return S(Casing::normalize(U(t), {}, nl_)); };
    }
    // A soft break before the word that follows the first ". ".
    Step rejoin() const {
        return [this](const std::string& t) {
            // Skips the full stop and the space, so the break lies on the next word's first
            // letter: 14 in "We should go. Example.com has it". The search counts bytes, which
            // match positions in the converted text only while everything before the break is
            // ASCII. An input for this step must contain ". ".
            const auto at = static_cast<std::int32_t>(t.find(". ") + 2);
            return S(Casing::rejoin(U(t), {at}, {}, nl_));
        };
    }
    // The text standing before the insertion point. Only the pointer is captured and it is read
    // when the step runs, so pass a string literal or something else that lives as long.
    Step fitAfter(const char* before) const {
        return [=, this](const std::string& t) { return S(Casing::fit(U(t), U(before), {}, {}, nl_)); };
    }
    // Needs nothing from the fixture and can be static: the entry is copied into the returned
    // function, which applies it as a dictionary of one. Whatever changes in the text is therefore
    // the work of this entry.
    static Step dictionary(const char* word, std::vector<std::string> soundsLike = {}) {
        DictionaryEntry entry;
        entry.word = word;
        entry.soundsLike = std::move(soundsLike);
        return [=](const std::string& t) { return S(Vocabulary::apply(U(t), {entry})); };
    }
    static Step snippet(const char* cue, const char* expansion) {
        Snippet s;
        s.cue = cue;
        s.expansion = expansion;
        return [=](const std::string& t) { return S(SnippetExpander::apply(U(t), {s})); };
    }
    // The rules are compiled anew at each call from a default TextRules and this one correction,
    // so no other dictionary entry set up by a test takes part.
    static Step learned(const char* heard, const char* written) {
        LearnedCorrections corrections;
        LearnedCorrections::Entry entry;
        entry.heard = heard;
        entry.written = written;
        corrections.entries.push_back(entry);
        return [=](const std::string& t) {
            return S(CompiledRules(TextRules{}, corrections).applyDictionary(U(t)));
        };
    }

    // Takes a pointer to a bool member and switches on that one option, leaving the others at
    // their defaults, so a row's result can be traced to a single option.
    static StyleOptions only(bool StyleOptions::*option) {
        StyleOptions options;
        options.*option = true;
        return options;
    }
    static StyleOptions fillers() { return only(&StyleOptions::removeFillers); }
    static StyleOptions backtracking() { return only(&StyleOptions::fixBacktracking); }
    static StyleOptions lists() { return only(&StyleOptions::formatLists); }
    static StyleOptions emoji() { return only(&StyleOptions::emoji); }
    // The tone is no bool, so it cannot go through only().
    static StyleOptions tone(Tone t) {
        StyleOptions options;
        options.tone = t;
        return options;
    }

    // Read through the fixture by the format, normalize, rejoin and fit steps, at the time they
    // run.
    FixedLanguage nl_;
};

} // namespace

TEST_F(AtomsInEveryStep, NoStepChangesAnythingInsideAnAtom) {
    struct Row {
        // The step and the kind are there for the failure message and play no part in the check.
        const char* step;
        const char* kind;
        Step run;
        // Equal strings mean the step must find nothing to do. Where they differ, the step has to
        // act around the atom and still leave its inside alone, which shows that the step was
        // really at work.
        std::string input, expected;
    };
    const Row rows[] = {
        // Fillers and stutters: a filler or a doubled word inside an atom is part of it.
        {"fillers", "web", clean(fillers()), "see https://example.com/a,uh", "see https://example.com/a,uh"},
        {"fillers", "e-mail", clean(fillers()), "Um, uh.er@example.com wrote", "uh.er@example.com wrote"},
        {"fillers", "path", clean(fillers()), "open /srv/um,uh", "open /srv/um,uh"},
        {"stutters", "path", clean(fillers()), "go to ~/docs docs", "go to ~/docs docs"},
        {"fillers", "number", clean(fillers()), "it costs 3,50, um, right", "it costs 3,50 right"},
        // Self-corrections take back a whole atom or nothing.
        {"backtracking", "number", clean(backtracking(), StyleLanguage::de),
         "Das kostet 3,50 Euro, nein, 4,50 Euro", "Das kostet 4,50 Euro"},
        {"backtracking", "number", clean(backtracking()), "we need 1,500 chairs, no, 2,000 chairs",
         "we need 2,000 chairs"},
        {"backtracking", "web", clean(backtracking()), "open example.com/page/5, no, 6",
         "open example.com/page/5, no, 6"},
        {"backtracking", "e-mail", clean(backtracking()), "mail anna+5@example.com, no, 6",
         "mail anna+5@example.com, no, 6"},
        {"backtracking", "path", clean(backtracking()), "open /srv/build/5, no, 6",
         "open /srv/build/5, no, 6"},
        // Lists: a number's comma is no item marker, and an item keeps an atom's small letters.
        {"lists", "number", format(lists()), "Order: 1, 1,000 cups, 2, plates, 3, forks",
         "Order:\n1. 1,000 cups\n2. Plates\n3. Forks"},
        {"lists", "web", format(lists()), "Sites: first example.com, second example.org",
         "Sites:\n1. example.com\n2. example.org"},
        {"lists", "e-mail", format(lists()), "Write: first anna@example.com, second bob@example.org",
         "Write:\n1. anna@example.com\n2. bob@example.org"},
        {"lists", "path", format(lists()), "Files: first src/main.cpp, second docs/readme.md",
         "Files:\n1. src/main.cpp\n2. docs/readme.md"},
        // Emoji: the last part of an atom is no emoji name.
        {"emoji", "number", format(emoji()), "I paid 1,100 emoji", "I paid 1,100 emoji"},
        {"emoji", "web", format(emoji()), "See example.com/fire emoji", "See example.com/fire emoji"},
        {"emoji", "e-mail", format(emoji()), "Mail fire@example.com emoji", "Mail fire@example.com emoji"},
        {"emoji", "path", format(emoji()), "Open /srv/heart emoji", "Open /srv/heart emoji"},
        // Casing and tone: no capital set or lowered inside an atom, and a "?" or "." inside one ends no
        // sentence while the full stop after one does.
        {"casing", "web", format(tone(Tone::casual)),
         "Check out https://example.com/docs?id=5. it has everything",
         "Check out https://example.com/docs?id=5. It has everything"},
        {"casing", "web", normalize(), "example.com is down", "example.com is down"},
        {"casing", "e-mail", normalize(), "CALL ME AT INFO@EXAMPLE.COM NOW",
         "Call me at INFO@EXAMPLE.COM now"},
        {"casing", "e-mail", format(tone(Tone::veryCasual)), "Anna@Example.com wrote. Mail@Example.com too",
         "Anna@Example.com wrote. Mail@Example.com too"},
        {"casing", "path", format(tone(Tone::formal)), "Src/main.cpp is broken. docs/readme.md too",
         "Src/main.cpp is broken. docs/readme.md too"},
        {"casing", "path", normalize(), "src/main.cpp is broken", "src/main.cpp is broken"},
        {"casing", "number", format(tone(Tone::formal)), "Wir zahlen 3,50 Euro. dann gehen wir",
         "Wir zahlen 3,50 Euro. Dann gehen wir"},
        {"rejoin", "web", rejoin(), "We should go. Example.com has it", "We should go. Example.com has it"},
        {"rejoin", "web", rejoin(), "See example.com. Then we talk", "See example.com then we talk"},
        {"fit", "web", fitAfter("I think "), "Example.com has it", "Example.com has it"},
        {"tone", "web", format(tone(Tone::casual)), "See you on example.com.", "See you on example.com"},
        // The user's dictionary, snippets and learned corrections match whole words, never part of an atom.
        {"dictionary", "e-mail", dictionary("e-mail", {"email"}), "write to info.email@example.com today",
         "write to info.email@example.com today"},
        {"dictionary", "web", dictionary("Kubernetes"), "docs on kubernetes.io", "docs on kubernetes.io"},
        {"dictionary", "path", dictionary("Sorvane"), "open ~/sorvane/notes.txt", "open ~/sorvane/notes.txt"},
        {"dictionary", "number", dictionary("Boeing 737", {"737"}), "the 737 costs 1,737 euros",
         "the Boeing 737 costs 1,737 euros"},
        {"snippets", "web", snippet("my address", "12 Harbour Road"), "see example.com/?q=my;address",
         "see example.com/?q=my;address"},
        {"snippets", "e-mail", snippet("my address", "12 Harbour Road"), "write to my.address@example.com",
         "write to my.address@example.com"},
        {"snippets", "path", snippet("my address", "12 Harbour Road"), "open /srv/my,address",
         "open /srv/my,address"},
        {"snippets", "number", snippet("level 1", "Level 1 support"), "go to level 1,5 next",
         "go to level 1,5 next"},
        {"learned", "web", learned("kubernetes", "Kubernetes"), "read kubernetes.io", "read kubernetes.io"},
        {"learned", "e-mail", learned("jon", "John"), "mail jon@example.com", "mail jon@example.com"},
        {"learned", "path", learned("sorvane", "Sorvane"), "open ~/sorvane/notes.txt",
         "open ~/sorvane/notes.txt"},
        {"learned", "number", learned("euro", "Euro"), "it costs 3,50 euro", "it costs 3,50 Euro"},
    };
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
    for (const Row& row : rows)
        EXPECT_EQ(row.run(row.input), row.expected) << row.step << ", " << row.kind << ": " << row.input;
}

// The counterpart of the table above: a match that covers the atom from end to end may replace it.
// "100 emoji" is converted here, whereas "1,100 emoji" is not, because there the 100 is only the
// tail of a number.
TEST_F(AtomsInEveryStep, AStepMayStillReplaceAWholeAtom) {
    // "100 emoji" is the emoji; a dictionary entry spelled as an address corrects the address whole.
    EXPECT_EQ(format(emoji())("That is 100 emoji"), "That is \U0001F4AF");
    // "Sorvane.app" differs from the entry only in its capital and is corrected as a whole, and
    // the words written apart match through the sounds-like form. An entry such as "Kubernetes"
    // leaves "kubernetes.io" alone because it covers only a part of it.
    EXPECT_EQ(dictionary("sorvane.app", {"sorvane app"})("visit Sorvane.app or sorvane app"),
              "visit sorvane.app or sorvane.app");
    // An entry spelled as an address still corrects its words written apart.
    EXPECT_EQ(dictionary("Node.js")("we use node js, not node.js"), "we use Node.js, not Node.js");
}
