// The pure pieces of scripted runs: how a rule-adding command line splits into fields, how the
// autopilot judges a transcript, and the text of a dictation state in the status file.
#include "app/shell/Autopilot.h"
#include "app/shell/StatusReport.h"
#include "core/dictation/DictationState.h"

#include <gtest/gtest.h>

using namespace sorvane;

// Checks four text functions by feeding them fixed input and comparing what comes back; none of
// the tests needs a running application. The cases are independent tables, except that the status
// path is looked up through a function passed in, which keeps the real environment out of it.
TEST(TestCommandFields, SplitAfterTheFirstSpaceAtEveryBarTrimmed) {
    // The command word is dropped and empty fields are kept: "a || b |" has three bars and so
    // gives four fields, the second and last empty. A command without a space gives one empty
    // field, not an empty list.
    const struct {
        QString line;
        QStringList fields;
    } cases[] = {
        {"rules-add-word Kubernetes | cooper netties, kuber nets",
         {"Kubernetes", "cooper netties, kuber nets"}},
        {"rules-add-word Quellix", {"Quellix"}},
        {"rules-add-snippet brb", {"brb"}},
        {"rules-add-snippet a || b |", {"a", "", "b", ""}},
        {"rules-add-snippet", {""}},
        {"rules-add-snippet   spaced  |  out ", {"spaced", "out"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::TestCommands::fields(c.line), c.fields) << c.line.toStdString();
}

TEST(Autopilot, PassesWithFourOfTheSevenKeyWordsAsSubstrings) {
    // The summary follows the order of the key word list, not of the transcript: the third row
    // lists "listening" before "microphone" although it was heard after it. "microphones" counts
    // because it contains the key word.
    const struct {
        QString transcript;
        QString summary;
        bool passes;
    } cases[] = {
        {"Quick brown FOX jumps over the lazy dog", "5/7 key words: quick, brown, fox, lazy, dog", true},
        {"the quick fox", "2/7 key words: quick, fox", false},
        {"two microphones listening to a lazy dog", "4/7 key words: listening, microphone, lazy, dog", true},
        {"", "0/7 key words: ", false},
    };
    for (const auto& c : cases) {
        const auto [summary, passes] = app::Autopilot::evaluate(c.transcript);
        EXPECT_EQ(summary, c.summary);
        EXPECT_EQ(passes, c.passes) << c.transcript.toStdString();
    }
}

TEST(DictationStateText, CaseNameThenThePayload) {
    using S = core::DictationState;
    core::LearnedCorrections::Entry entry;
    entry.heard = "cooper netties";
    entry.written = "Kubernetes";
    const struct {
        S state;
        std::string text;
    } cases[] = {
        {S::idle(), "idle"},
        {S::transcribing(), "transcribing"},
        {S::done(core::InsertionOutcome::inserted("Editor")), "done(inserted(Editor))"},
        {S::error("Microphone access is off"), "error(Microphone access is off)"},
        {S::notReady("Model loading…"), "notReady(Model loading…)"},
        {S::learned(entry), "learned(cooper netties \u2192 Kubernetes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.state.describe(), c.text);
    // The payload depends on the current time, so only the start is compared: rfind with position
    // 0 can match nowhere but at the beginning.
    EXPECT_EQ(S::listening(core::Date::now()).describe().rfind("listening(", 0), 0u);
}

TEST(StatusFilePath, OnlyASetAndNonEmptyVariableTurnsTheHooksOn) {
    // Answers for this one name only, so a lookup of any other variable would make the last
    // expectation fail.
    const auto with = [](std::optional<std::string> value) {
        return app::StatusReport::pathFrom([value](const std::string& name) {
            return name == "SORVANE_STATUS_FILE" ? value : std::nullopt;
        });
    };
    EXPECT_EQ(with(std::nullopt), std::nullopt);
    EXPECT_EQ(with(""), std::nullopt);
    EXPECT_EQ(with("/tmp/run/status.json"), QStringLiteral("/tmp/run/status.json"));
}
