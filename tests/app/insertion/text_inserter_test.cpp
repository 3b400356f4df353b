// The text inserter's decisions against stand-in platform pieces: the strategy per target, spacing
// around the caret, every outcome, what the clipboard and PRIMARY hold during and after a paste, and the
// typed last resort.

#include "app/insertion/TextInserter.h"
#include "insertion_fakes.h"
#include "support/AwaitTask.h"
#include "support/FixedLanguage.h"

#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::testing;
using app::TextInserter;
using platform::AccessibleRole;
using platform::PasteChord;
using platform::TextRange;
using Outcome = core::InsertionOutcome;
using Kind = TextInserter::Strategy::Kind;

namespace {

class TextInserterTest : public ::testing::Test {
protected:
    FakeWorkspace workspace;
    FakeAccessibility accessibility;
    FakeClipboard clipboard;
    FakeKeys keys;
    FixedLanguage nl;
    // Short waits: the logic, not the timing, is under test here.
    TextInserter::Timing timing{std::chrono::milliseconds(5), std::chrono::milliseconds(1), 12,
                                std::chrono::milliseconds(1), 12};

    TextInserterTest() {
        // An id that is neither a browser nor a terminal, so by default a text field is written
        // through accessibility. The process number 4242 is what accessibility.asked should
        // record.
        workspace.app = platform::FrontmostApplication{"Editor", "org.example.Editor", 4242};
        // Two formats, one of them not text, so that a restore which saved just the text would
        // fail the comparison with userClipboard.
        clipboard.data.formats = {{"text/plain", "user's text"}, {"image/png", QByteArray("\x89PNG\r\n", 6)}};
    }

    // The inserter is a temporary in most tests, so insert and awaitTask belong in one expression;
    // a task stored and awaited later would outlive it. Without own there is no field of our own
    // windows to write to.
    TextInserter inserter(bool dryRun = false, app::OwnTextField* own = nullptr) {
        return TextInserter({workspace, accessibility, clipboard, keys, own}, nl, dryRun, timing);
    }

    // Replaces whatever was focused. The element starts as an editable entry that applies writes;
    // tests change the returned object before inserting to make it misbehave.
    std::shared_ptr<FakeElement> focus(QString text, std::int32_t caret) {
        auto element = std::make_shared<FakeElement>(std::move(text), caret);
        accessibility.focused = element;
        return element;
    }

    // A paste lands in element the way a program reads the clipboard on Ctrl+V.
    void pasteLandsIn(const std::shared_ptr<FakeElement>& element) {
        keys.onPaste = [this, element] { element->type(clipboard.paste()); };
    }

    // Has to match what the constructor puts on the clipboard, because the dry-run test compares
    // the two without assigning this first.
    const platform::ClipboardContents userClipboard{
        {{"text/plain", "user's text"}, {"image/png", QByteArray("\x89PNG\r\n", 6)}}};
};

} // namespace

TEST_F(TextInserterTest, SpacesTheTextToTheCaret) {
    struct Case {
        const char* text;
        const char* existing;
        // Location and length in QString's UTF-16 units, not characters: the thumbs-up emoji takes
        // two, so the caret behind it is at 2.
        TextRange range;
        const char* expected;
    };
    // The characters on both sides of the range decide. In "Note:x" at 5 the neighbours are ":"
    // and "x", so "hello" gets a blank at both ends; in "the old word" the range {4, 3} covers
    // "old" and blanks already surround it, so nothing is added. {3, 9} reaches 12 in a text of 5
    // and counts as unusable.
    const Case cases[] = {
        {"great idea", "I think", {7, 0}, " great idea"},                // after a letter: a blank in front
        {"Great idea.", "I think", {7, 0}, " great idea."},              // …and the capital fitted
        {"Great idea.", "I think ", {8, 0}, "great idea."},              // after a blank: nothing in front
        {"Hello", "", {0, 0}, "Hello"},                                  // empty field
        {"hello", "world", {0, 0}, "hello "},                            // before a letter: a blank behind
        {"hello", "42 apples", {0, 0}, "hello "},                        // before a digit too
        {"hello", "Note:x", {5, 0}, " hello "},                          // between ":" and a letter
        {"hello", "(x", {1, 0}, "hello "},                               // after an opening bracket
        {"hello", "a.", {1, 0}, " hello"},                               // before punctuation: nothing
        {"hello", "👍", {2, 0}, " hello"},                                // after an emoji
        {"1. Milk\n2. Eggs", "Buy this:", {9, 0}, "\n1. Milk\n2. Eggs"}, // a list mid-line: a new line
        {"1. Milk\n2. Eggs", "Buy this:\n", {10, 0}, "1. Milk\n2. Eggs"},
        {"1. Milk\n2. Eggs", "", {0, 0}, "1. Milk\n2. Eggs"},
        {"new", "the old word", {4, 3}, "new"}, // a selection is replaced
        {"text", "short", {3, 9}, "text"},      // a range past the end: unchanged
    };
    auto ins = inserter();
    for (const auto& c : cases)
        EXPECT_EQ(ins.spaced(c.text, c.existing, c.range, {}), QString(c.expected))
            << c.text << " in " << c.existing;
}

TEST_F(TextInserterTest, ChoosesAStrategyPerTarget) {
    auto input = std::make_shared<FakeElement>("", 0);
    auto label = std::make_shared<FakeElement>();
    label->kind = AccessibleRole::other;
    label->editable = false;
    label->selection.reset();
    auto webDocument = std::make_shared<FakeElement>();
    webDocument->kind = AccessibleRole::documentWeb;
    webDocument->editable = false;
    // Editable web content: no text input itself, but inside an editable ancestor in a web document.
    auto editableSection = std::make_shared<FakeElement>();
    editableSection->kind = AccessibleRole::other;
    editableSection->up = webDocument;
    auto webParagraph = std::make_shared<FakeElement>();
    webParagraph->kind = AccessibleRole::other;
    webParagraph->editable = false;
    webParagraph->selection.reset();
    webParagraph->up = editableSection;
    auto webLabel = std::make_shared<FakeElement>(*label);
    webLabel->up = webDocument;
    auto webInput = std::make_shared<FakeElement>("", 0);
    webInput->up = webDocument;
    auto terminal = std::make_shared<FakeElement>("$ ", 2);
    terminal->kind = AccessibleRole::terminal;
    terminal->editable = false;

    struct Case {
        const char* what;
        platform::ElementPtr element;
        const char* appId;
        bool onBus;
        Kind kind;
    };
    const Case cases[] = {
        {"browser, nothing focused", nullptr, "firefox-esr", true, Kind::paste},
        {"browser text input", input, "org.mozilla.firefox", true, Kind::paste},
        {"browser, not a text input", label, "chromium", true, Kind::paste},
        {"browser off the bus", nullptr, "chromium", false, Kind::paste},
        {"terminal with a caret", terminal, "Lxterminal", true, Kind::paste},
        {"terminal, nothing focused", nullptr, "dev.warp.Warp", false, Kind::paste},
        {"X terminal without accessibility", nullptr, "XTerm", false, Kind::paste},
        {"web input in another program", webInput, "org.example.Help", true, Kind::paste},
        {"editable web content", webParagraph, "org.example.Help", true, Kind::paste},
        {"web text that is not editable", webLabel, "org.example.Help", true, Kind::paste},
        {"native text input", input, "org.gnome.TextEditor", true, Kind::accessibility},
        {"no application id", input, "", true, Kind::accessibility},
        // No accessible text, but on the bus: pasted all the same
        {"native, not a text input", label, "org.gnome.TextEditor", true, Kind::paste},
        {"on the bus, nothing focused", nullptr, "org.gnome.TextEditor", true, Kind::paste},
        // Off the bus with no known paste key: typed
        {"off the bus", nullptr, "Plainterm", false, Kind::type},
        {"a short id's lookalike off the bus", nullptr, "codeblocks", false, Kind::type},
    };
    auto ins = inserter();
    for (const auto& c : cases) {
        const auto plan = ins.strategy(c.element, c.appId, c.onBus);
        EXPECT_EQ(plan.kind, c.kind) << c.what;
        if (plan.kind == Kind::paste) {
            EXPECT_EQ(plan.element, c.element) << c.what;
        }
    }
}

TEST_F(TextInserterTest, DryRunTouchesNothing) {
    // Any value of SORVANE_NO_INSERT, even an empty one, asks for a dry run.
    const char* old = std::getenv("SORVANE_NO_INSERT");
    // Copied into a string because the pointer from getenv may not survive the setenv and unsetenv
    // calls that follow.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::unsetenv("SORVANE_NO_INSERT");
    EXPECT_FALSE(TextInserter::dryRunFromEnvironment());
    ::setenv("SORVANE_NO_INSERT", "", 1);
    EXPECT_TRUE(TextInserter::dryRunFromEnvironment());
    // The environment belongs to the whole process, so later tests would otherwise run with this
    // one's setting. The checks above are EXPECTs, so a failure does not skip this line.
    saved ? ::setenv("SORVANE_NO_INSERT", saved->c_str(), 1) : ::unsetenv("SORVANE_NO_INSERT");

    auto field = focus("hello", 5);
    // The outcome is copied although nothing reaches the clipboard, as the write count below
    // confirms. The flag is passed in directly and does not depend on the environment.
    EXPECT_EQ(awaitTask(inserter(true).insert("world", {})), Outcome::copied());
    EXPECT_EQ(*field->value, "hello");
    EXPECT_EQ(clipboard.data, userClipboard);
    EXPECT_EQ(clipboard.writes, 0);
    EXPECT_TRUE(accessibility.asked.empty());
}

TEST_F(TextInserterTest, NeverTypesIntoAPasswordField) {
    // One id leads to accessibility and the other to pasting, so the password check has to come
    // before both.
    for (const char* appId : {"org.example.Editor", "firefox"}) {
        workspace.app->appId = appId;
        auto field = focus("", 0);
        field->kind = AccessibleRole::passwordText;
        keys.chords.clear();
        EXPECT_EQ(awaitTask(inserter().insert("hunter two", {})), Outcome::copied()) << appId;
        EXPECT_EQ(*field->value, "") << appId;
        EXPECT_EQ(field->writeCount, 0) << appId;
        EXPECT_TRUE(keys.chords.empty()) << appId;
        EXPECT_EQ(clipboard.text(), "hunter two") << appId;
        // The text is meant to stay for pasting by hand, so it lacks the transient mark that a
        // temporary paste text carries.
        EXPECT_FALSE(clipboard.transient()) << appId;
    }
}

TEST_F(TextInserterTest, InsertsThroughAccessibilityAndConfirms) {
    auto field = focus("I think", 7);
    // "Great idea." goes in at 7, right behind a letter, so it is written as " great idea." and
    // then found again in the field. One lookup and no clipboard write show that no other route
    // was tried.
    EXPECT_EQ(awaitTask(inserter().insert("Great idea.", {})), Outcome::inserted("Editor"));
    EXPECT_EQ(*field->value, "I think great idea.");
    EXPECT_EQ(accessibility.asked, std::vector<std::optional<std::int64_t>>{4242});
    EXPECT_EQ(clipboard.writes, 0);
}

TEST_F(TextInserterTest, WaitsForAFocusThatIsComingBack) {
    // A global shortcut's key grab takes the focus away until its key is up; the program is on the bus
    // and shows its focused field again a moment later.
    auto field = focus("", 0);
    accessibility.focusLostFor = 3;
    EXPECT_EQ(awaitTask(inserter().insert("Hello.", {})), Outcome::inserted("Editor"));
    EXPECT_EQ(*field->value, "Hello.");
    EXPECT_EQ(accessibility.asked.size(), 4u);

    // A program without a tree is not waited for: it never shows a focus. (Nothing takes the paste
    // nor can be typed here, so the text is copied.)
    keys.types = false;
    accessibility.asked.clear();
    accessibility.tree = false;
    accessibility.focused = nullptr;
    EXPECT_EQ(awaitTask(inserter().insert("hello", {})), Outcome::copied());
    EXPECT_EQ(accessibility.asked.size(), 1u);

    // One that never gets it back is asked a bounded number of times (then pasted into, which it
    // does not take here).
    accessibility.asked.clear();
    accessibility.tree = true;
    EXPECT_EQ(awaitTask(inserter().insert("hello", {})), Outcome::unconfirmed("Editor"));
    EXPECT_EQ(accessibility.asked.size(), 13u);
}

TEST_F(TextInserterTest, AccessibilityOutcomesWhenTheFieldMisbehaves) {
    struct Case {
        const char* what;
        FakeElement::Writes writes;
        bool readable;
        Outcome::Case expected;
        bool pasted;
        bool taken = true; // the program fetches the pasted text
    };
    const Case cases[] = {
        // The write reports success but the text never shows: unconfirmed, the text on the clipboard.
        {"never seen", FakeElement::Writes::ignore, true, Outcome::Case::unconfirmed, false},
        // The value changes, but not at the caret (the program reformats): not seen either.
        {"changed elsewhere", FakeElement::Writes::elsewhere, true, Outcome::Case::unconfirmed, false},
        // The write fails: pasted instead.
        {"refused", FakeElement::Writes::refuse, true, Outcome::Case::pasted, true},
        // …and a paste the program never takes is not reported as one.
        {"refused, paste not taken", FakeElement::Writes::refuse, true, Outcome::Case::unconfirmed, true,
         false},
        // Nothing can be read back: the write alone decides.
        {"unreadable, written", FakeElement::Writes::ignore, false, Outcome::Case::inserted, false},
        {"unreadable, refused", FakeElement::Writes::refuse, false, Outcome::Case::pasted, true},
    };
    for (const auto& c : cases) {
        auto field = focus("Hello there", 11);
        field->writes = c.writes;
        if (!c.readable) field->value.reset();
        clipboard.data = userClipboard;
        keys.chords.clear();
        keys.onPaste = [&] {
            if (c.taken) clipboard.paste();
        };
        const Outcome outcome = awaitTask(inserter().insert("good to see you", {}));
        EXPECT_EQ(outcome.kind, c.expected) << c.what;
        EXPECT_EQ(outcome.app, "Editor") << c.what;
        EXPECT_EQ(keys.chords.size(), c.pasted ? 1u : 0u) << c.what;
        if (c.expected == Outcome::Case::unconfirmed) {
            EXPECT_EQ(clipboard.text(), "good to see you") << c.what;
        }
        // The refused write's paste, once taken, restores the user's clipboard.
        if (c.expected == Outcome::Case::pasted) {
            EXPECT_EQ(clipboard.data, userClipboard) << c.what;
        }
    }
}

TEST_F(TextInserterTest, RefusedWriteWithoutKeystrokesLeavesTheTextOnTheClipboard) {
    auto field = focus("Hi", 2);
    field->writes = FakeElement::Writes::refuse;
    // paste() now returns false before it records a chord, so both ways into the field have
    // failed.
    keys.sends = false;
    EXPECT_EQ(awaitTask(inserter().insert("hello", {})), Outcome::unconfirmed("Editor"));
    EXPECT_EQ(clipboard.text(), "hello"); // as dictated, for pasting by hand
    EXPECT_FALSE(clipboard.transient());
}

TEST_F(TextInserterTest, PastesIntoBrowsersAndRestoresTheClipboard) {
    workspace.app = platform::FrontmostApplication{"Firefox", "firefox-esr", 77};
    auto field = focus("Dear Ann", 8);
    // While the chord is sent the clipboard holds the spaced text, marked transient.
    std::optional<QString> duringPaste;
    bool transientDuringPaste = false;
    keys.onPaste = [&] {
        duringPaste = clipboard.text();
        transientDuringPaste = clipboard.transient();
        field->type(clipboard.paste());
    };
    EXPECT_EQ(awaitTask(inserter().insert("thanks a lot", {})), Outcome::pasted("Firefox"));
    EXPECT_EQ(keys.chords, std::vector<PasteChord>{PasteChord::ctrlV});
    EXPECT_EQ(duringPaste, " thanks a lot");
    EXPECT_TRUE(transientDuringPaste);
    EXPECT_EQ(*field->value, "Dear Ann thanks a lot");
    EXPECT_EQ(clipboard.data, userClipboard);
    EXPECT_EQ(field->writeCount, 0); // never written through the accessibility bus
}

TEST_F(TextInserterTest, PasteClipboardHandling) {
    struct Case {
        const char* what;
        platform::ClipboardContents before;
        bool userCopiesDuringPaste;
        platform::ClipboardContents after;
    };
    const platform::ClipboardContents usersNewCopy{{{"text/plain", "copied meanwhile"}}};
    const Case cases[] = {
        {"every format comes back", userClipboard, false, userClipboard},
        {"an empty clipboard stays empty", {}, false, {}},
        {"a copy made meanwhile stays", userClipboard, true, usersNewCopy},
    };
    workspace.app = platform::FrontmostApplication{"Chromium", "chromium", 78};
    for (const auto& c : cases) {
        auto field = focus("", 0);
        clipboard.data = c.before;
        keys.onPaste = [&] {
            field->type(clipboard.paste());
            if (c.userCopiesDuringPaste) clipboard.copiedElsewhere("copied meanwhile");
        };
        EXPECT_EQ(awaitTask(inserter().insert("hello", {})), Outcome::pasted("Chromium")) << c.what;
        EXPECT_EQ(clipboard.data, c.after) << c.what;
    }
}

TEST_F(TextInserterTest, PasteThatDoesNotLandIsUnconfirmed) {
    workspace.app = platform::FrontmostApplication{"Chromium", "chromium", 78};
    auto field = focus("Hi", 2);
    // The chord is sent but the field never changes: the unspaced text is left on the clipboard.
    EXPECT_EQ(awaitTask(inserter().insert("Good morning.", {})), Outcome::unconfirmed("Chromium"));
    EXPECT_EQ(keys.chords.size(), 1u);
    EXPECT_EQ(clipboard.text(), "Good morning.");
    EXPECT_FALSE(clipboard.transient());

    // …unless the user copied something else meanwhile: their copy stays.
    keys.onPaste = [&] { clipboard.copiedElsewhere("mine"); };
    EXPECT_EQ(awaitTask(inserter().insert("Good morning.", {})), Outcome::unconfirmed("Chromium"));
    EXPECT_EQ(clipboard.text(), "mine");
}

TEST_F(TextInserterTest, ThePasteEndsOnceItIsTaken) {
    // A wait far longer than any test: the insertion returns because the paste was seen or taken.
    timing.pasteWait = std::chrono::hours(1);
    workspace.app = platform::FrontmostApplication{"Chromium", "chromium", 78};
    auto field = focus("", 0);
    pasteLandsIn(field);
    EXPECT_EQ(awaitTask(inserter().insert("seen in the field", {})), Outcome::pasted("Chromium"));
    EXPECT_EQ(clipboard.data, userClipboard);

    // Nothing to read back (a terminal without a caret): the fetch alone tells.
    workspace.app = platform::FrontmostApplication{"Warp", "dev.warp.Warp", 80};
    accessibility.focused = nullptr;
    keys.onPaste = [&] { clipboard.paste(); };
    EXPECT_EQ(awaitTask(inserter().insert("taken from the clipboard", {})), Outcome::pasted("Warp"));
    EXPECT_EQ(clipboard.data, userClipboard);
}

TEST_F(TextInserterTest, TerminalsGetCtrlShiftV) {
    workspace.app = platform::FrontmostApplication{"LXTerminal", "Lxterminal", 79};
    // The caret follows a blank, so the command goes in without an extra one and the line reads "$
    // git status".
    auto terminal = focus("$ ", 2);
    terminal->kind = AccessibleRole::terminal;
    terminal->editable = false;
    pasteLandsIn(terminal);
    EXPECT_EQ(awaitTask(inserter().insert("git status", {})), Outcome::pasted("LXTerminal"));
    EXPECT_EQ(keys.chords, std::vector<PasteChord>{PasteChord::ctrlShiftV});
    EXPECT_EQ(*terminal->value, "$ git status");
    // A terminal with a caret counts as editable content: the clipboard comes back.
    EXPECT_EQ(clipboard.data, userClipboard);
}

TEST_F(TextInserterTest, PasteWithoutAnElementTellsByTheFetch) {
    workspace.app = platform::FrontmostApplication{"Warp", "dev.warp.Warp", 80};
    accessibility.focused = nullptr;
    // Taken: the user's clipboard comes back.
    keys.onPaste = [&] { clipboard.paste(); };
    EXPECT_EQ(awaitTask(inserter().insert("ls -la", {})), Outcome::pasted("Warp"));
    EXPECT_EQ(keys.chords, std::vector<PasteChord>{PasteChord::ctrlShiftV});
    EXPECT_EQ(clipboard.data, userClipboard);

    // Never taken: the text is left on the clipboard, and the terminal is not typed into.
    keys.onPaste = nullptr;
    EXPECT_EQ(awaitTask(inserter().insert("ls -la", {})), Outcome::unconfirmed("Warp"));
    EXPECT_EQ(clipboard.text(), "ls -la");
    EXPECT_FALSE(clipboard.transient());
    EXPECT_TRUE(keys.typed.empty());
}

TEST_F(TextInserterTest, PasteIntoNativeWaylandWindowWaitsForXWaylandsBridge) {
    workspace.app = platform::FrontmostApplication{"Warp", "dev.warp.Warp", 80};
    accessibility.focused = nullptr;
    keys.nativeFocus = true;
    std::optional<std::uint64_t> askedAtChord;
    keys.onPaste = [&] {
        askedAtChord = clipboard.asked;
        clipboard.paste();
    };
    // The bridge asks for the formats a moment after the text went on the clipboard: the chord follows.
    QTimer::singleShot(60, [&] { ++clipboard.asked; });
    EXPECT_EQ(awaitTask(inserter().insert("ls -la", {})), Outcome::pasted("Warp"));
    EXPECT_EQ(askedAtChord, 1u) << "the chord went before the bridge offered the text";
    EXPECT_EQ(clipboard.data, userClipboard);

    // The bridge never asks: no chord (it would paste the old clipboard); the text is typed and the
    // user's clipboard comes back.
    keys.chords.clear();
    EXPECT_EQ(awaitTask(inserter().insert("ls -la", {})), Outcome::pasted("Warp"));
    EXPECT_TRUE(keys.chords.empty());
    EXPECT_EQ(keys.typed, std::vector<QString>{"ls -la"});
    EXPECT_EQ(clipboard.data, userClipboard);

    // Through the virtual keyboard (wlroots, whose bridge never takes the clipboard of an unfocused X
    // client) the text is typed at once and the clipboard never touched.
    keys.typed.clear();
    keys.nativePath = core::NativeKeys::virtualKeyboard;
    const int writes = clipboard.writes;
    EXPECT_EQ(awaitTask(inserter().insert("ls -la", {})), Outcome::pasted("Warp"));
    EXPECT_TRUE(keys.chords.empty());
    EXPECT_EQ(keys.typed, std::vector<QString>{"ls -la"});
    EXPECT_EQ(clipboard.writes, writes);
}

TEST_F(TextInserterTest, XTerminalsPastePrimaryWithShiftInsert) {
    workspace.app = platform::FrontmostApplication{"xterm", "XTerm", 81};
    accessibility.focused = nullptr;
    clipboard.primary.formats = {{"text/plain", "selected words"}};
    std::optional<QString> primaryDuringPaste;
    keys.onPaste = [&] { primaryDuringPaste = clipboard.paste(platform::Selection::primary); };
    EXPECT_EQ(awaitTask(inserter().insert("make test", {})), Outcome::pasted("xterm"));
    EXPECT_EQ(keys.chords, std::vector<PasteChord>{PasteChord::shiftInsert});
    EXPECT_EQ(primaryDuringPaste, "make test");
    // Both selections hold what they held before.
    EXPECT_EQ(clipboard.data, userClipboard);
    EXPECT_EQ(clipboard.text(platform::Selection::primary), "selected words");

    // An empty PRIMARY is empty again; a selection the user made meanwhile stays.
    clipboard.primary = {};
    EXPECT_EQ(awaitTask(inserter().insert("make test", {})), Outcome::pasted("xterm"));
    EXPECT_TRUE(clipboard.primary.empty());
    keys.onPaste = [&] {
        clipboard.paste(platform::Selection::primary);
        clipboard.setContents({{{"text/plain", "selected meanwhile"}}}, platform::Selection::primary);
    };
    EXPECT_EQ(awaitTask(inserter().insert("make test", {})), Outcome::pasted("xterm"));
    EXPECT_EQ(clipboard.text(platform::Selection::primary), "selected meanwhile");
}

TEST_F(TextInserterTest, WindowsWithoutAccessibleTextArePastedOrTyped) {
    accessibility.focused = nullptr;
    struct Case {
        const char* what;
        bool onBus;   // the program has an accessibility tree
        bool taken;   // the window fetches a pasted text
        bool canType; // keys can be typed
        Outcome expected;
        std::vector<PasteChord> chords;
        std::vector<QString> typed;
        std::optional<QString> clipboardText; // none: the user's clipboard
    };
    const Case cases[] = {
        {"on the bus, takes the paste",
         true,
         true,
         true,
         Outcome::pasted("Editor"),
         {PasteChord::ctrlV},
         {},
         {}},
        {"on the bus, takes no paste",
         true,
         false,
         true,
         Outcome::unconfirmed("Editor"),
         {PasteChord::ctrlV},
         {},
         "hello"},
        {"off the bus: typed", false, true, true, Outcome::pasted("Editor"), {}, {"hello"}, {}},
        {"off the bus, no keys: copied", false, true, false, Outcome::copied(), {}, {}, "hello"},
    };
    for (const auto& c : cases) {
        clipboard.data = userClipboard;
        accessibility.tree = c.onBus;
        keys.chords.clear();
        keys.typed.clear();
        keys.types = c.canType;
        keys.onPaste = [&] {
            if (c.taken) clipboard.paste();
        };
        EXPECT_EQ(awaitTask(inserter().insert("hello", {})), c.expected) << c.what;
        EXPECT_EQ(keys.chords, c.chords) << c.what;
        EXPECT_EQ(keys.typed, c.typed) << c.what;
        if (c.clipboardText) {
            EXPECT_EQ(clipboard.text(), c.clipboardText) << c.what;
        } else {
            EXPECT_EQ(clipboard.data, userClipboard) << c.what;
        }
    }
}

TEST_F(TextInserterTest, NoWindowInFront) {
    // Nothing focused either: only copied.
    workspace.app.reset();
    accessibility.focused = nullptr;
    EXPECT_EQ(awaitTask(inserter().insert("hello", {})), Outcome::copied());
    EXPECT_EQ(clipboard.text(), "hello");
    EXPECT_TRUE(keys.chords.empty());
    EXPECT_TRUE(keys.typed.empty());

    // A native Wayland window off the accessibility bus has the focus (no X window is active): it gets
    // the keys of the text, and the clipboard stays the user's.
    clipboard.copiedElsewhere("the user's");
    keys.nativeFocus = true;
    EXPECT_EQ(awaitTask(inserter().insert("hello", {})), Outcome::pasted(std::nullopt));
    EXPECT_EQ(keys.typed, std::vector<QString>{"hello"});
    EXPECT_EQ(clipboard.text(), "the user's");
    // Keys that cannot be sent there leave the text on the clipboard.
    keys.sends = false;
    EXPECT_EQ(awaitTask(inserter().insert("again", {})), Outcome::copied());
    EXPECT_EQ(clipboard.text(), "again");
    keys.sends = true;
    keys.nativeFocus = false;

    // A focused field: the accessibility bus is asked without a process.
    auto field = focus("", 0);
    EXPECT_EQ(awaitTask(inserter().insert("hello", {})), Outcome::inserted(std::nullopt));
    EXPECT_EQ(accessibility.asked.back(), std::nullopt);
    EXPECT_EQ(*field->value, "hello");
}

namespace {

class FakeOwnField : public app::OwnTextField {
public:
    std::optional<Field> field;
    std::optional<Field> focusedField() override { return field; }
    // Edits the stored text but leaves the range where it was. A field must be set, since it is
    // dereferenced unchecked.
    bool replace(TextRange range, const QString& text) override {
        field->text.replace(range.location, range.length, text);
        return true;
    }
};

} // namespace

TEST_F(TextInserterTest, OwnWindowsGetTheTextDirectly) {
    // This process's own id is what marks the frontmost window as ours.
    workspace.app = platform::FrontmostApplication{"Sorvane", "sorvane", std::int64_t(::getpid())};
    FakeOwnField own;
    own.field = app::OwnTextField::Field{"Try it", {6, 0}};
    EXPECT_EQ(awaitTask(inserter(false, &own).insert("Hello there.", {})), Outcome::inserted("Sorvane"));
    // Text for our own fields is fitted to the caret as well: behind "Try it" it gains a blank and
    // loses its capital.
    EXPECT_EQ(own.field->text, "Try it hello there.");
    EXPECT_TRUE(accessibility.asked.empty()); // our own tree is never asked

    own.field.reset();
    EXPECT_EQ(awaitTask(inserter(false, &own).insert("Hello", {})), Outcome::copied());
    EXPECT_EQ(clipboard.text(), "Hello");
    // The same result with no OwnTextField supplied at all: the text is copied and the insert does
    // not fail.
    EXPECT_EQ(awaitTask(inserter().insert("Hello", {})), Outcome::copied());
}
