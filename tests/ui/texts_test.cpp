// The texts the views derive from state: status lines, snippets and ages of recent transcripts, the
// greeting, durations, row dates, the model status texts and the practice result.
#include "ui/models/Texts.h"
#include "view_harness.h"

#include <gtest/gtest.h>

using namespace sorvane;
using namespace sorvane::ui;
using State = ipc::ModelStatus::State;
using core::DictationState;

namespace {

// The ready and restarting flags are set apart from the model's state, so a case can pair a loaded
// model with an engine that is not ready. The last field, the error text, stays empty.
texts::SpeechFacts speech(State state, std::optional<double> progress = std::nullopt, bool ready = false,
                          bool restarting = false) {
    return {ready, restarting, ipc::ModelStatus{state, progress, std::nullopt}};
}

TEST(Texts, ModelStatusLineByDictationRestartAndModel) {
    struct Case {
        texts::SpeechFacts asr;
        DictationState dictation;
        const char* expected;
    };
    // With a ready engine, a dictation in progress replaces "Ready", and starting already reads as
    // listening. A restart outranks the model's own state: the fourth row has a ready model and
    // still reports the restart. Progress 0.424 becomes 42%, and missing progress counts as 0%.
    const Case cases[] = {
        {speech(State::ready, 1, true), DictationState::transcribing(), "Transcribing…"},
        {speech(State::ready, 1, true), DictationState::starting(), "Listening…"},
        {speech(State::ready, 1, true), DictationState::listening({}), "Listening…"},
        {speech(State::ready, 1, false, true), DictationState::idle(), "Restarting speech engine…"},
        {speech(State::loading), DictationState::idle(), "Loading model…"},
        {speech(State::downloading, 0.424), DictationState::idle(), "Downloading model… 42%"},
        {speech(State::downloading), DictationState::idle(), "Downloading model… 0%"},
        {speech(State::paused, 0.5), DictationState::idle(), "Model download paused"},
        {speech(State::ready, 1, true), DictationState::idle(), "Ready"},
        {speech(State::error), DictationState::idle(), "Model not available"},
    };
    // The expected texts hold an ellipsis, which is several bytes in UTF-8, so they cannot be read
    // as Latin-1.
    for (const auto& c : cases)
        EXPECT_EQ(texts::describe(c.asr, c.dictation), QString::fromUtf8(c.expected));
}

TEST(Texts, MenuStatusLine) {
    // Of the two flags passed below, the first says that something needs attention and the second
    // that the permission is granted. The permission warning appears for true and false; with both
    // true the ready line stays. Hold mode words the hint as "hold", toggle mode as "tap".
    const auto ready = speech(State::ready, 1, true);
    EXPECT_EQ(texts::statusLine(ready, DictationState::idle(), false, true, core::DictationKey::menu,
                                core::DictationKeyMode::hold),
              "Ready — hold Menu to talk");
    EXPECT_EQ(texts::statusLine(ready, DictationState::idle(), false, true, core::DictationKey::rightControl,
                                core::DictationKeyMode::toggle),
              "Ready — tap right Ctrl to talk");
    EXPECT_EQ(texts::statusLine(ready, DictationState::idle(), true, false, core::DictationKey::menu,
                                core::DictationKeyMode::hold),
              "Needs Accessibility permission");
    EXPECT_EQ(texts::statusLine(ready, DictationState::idle(), true, true, core::DictationKey::menu,
                                core::DictationKeyMode::hold),
              "Ready — hold Menu to talk")
        << "attention for another reason keeps the ready line";
    // When the engine is busy or not ready, the menu shows the same text as describe and leaves
    // out the key hint.
    EXPECT_EQ(texts::statusLine(ready, DictationState::listening({}), false, true, core::DictationKey::menu,
                                core::DictationKeyMode::hold),
              "Listening…");
    EXPECT_EQ(texts::statusLine(speech(State::downloading, 0.424), DictationState::idle(), false, true,
                                core::DictationKey::menu, core::DictationKeyMode::hold),
              "Downloading model… 42%");
}

TEST(Texts, RecentTranscriptSnippetsAndAges) {
    EXPECT_EQ(texts::snippet("one two three four five"), "one two three four five");
    // Five words are the limit; the sixth is replaced by an ellipsis with no space before it.
    EXPECT_EQ(texts::snippet("one two three four five six"), "one two three four five…");
    EXPECT_EQ(texts::snippet("  one   two  "), "  one   two  ") << "short texts stay whole";
    // Shortening also joins the kept words with single spaces, unlike a short text, which is
    // returned with its spacing untouched.
    EXPECT_EQ(texts::snippet("a  b c d e f g"), "a b c d e…");
    // Ages are cut down to whole units, not rounded: 3599 seconds are 59m, and 2 * 3600 + 300
    // seconds, two hours and five minutes, are 2h. The pairs sit on both sides of the minute, hour
    // and day limits.
    const std::pair<double, const char*> ages[] = {{0, "now"},     {59, "now"},   {61, "1m"},
                                                   {3599, "59m"},  {3600, "1h"},  {2 * 3600 + 300, "2h"},
                                                   {86399, "23h"}, {86400, "1d"}, {3 * 86400, "3d"}};
    for (const auto& [seconds, expected] : ages)
        EXPECT_EQ(texts::age(seconds), expected) << seconds;
    EXPECT_EQ(texts::recentTitle("hi there", 61), "“hi there”   1m");
}

TEST(Texts, GreetingByHour) {
    // Morning runs from 5 to 11, afternoon from 12 to 17, and evening covers the rest, including
    // the hours after midnight. Times are taken at half past, so 11:30 is still morning and 17:30
    // still afternoon.
    const std::pair<int, const char*> hours[] = {
        {4, "Good evening"},    {5, "Good morning"},  {11, "Good morning"}, {12, "Good afternoon"},
        {17, "Good afternoon"}, {18, "Good evening"}, {0, "Good evening"}};
    for (const auto& [hour, expected] : hours)
        EXPECT_EQ(texts::greeting(QDateTime(QDate(2026, 3, 4), QTime(hour, 30))), expected) << hour;
}

TEST(Texts, DurationsSaved) {
    // Fractions of a second are dropped, so 59.9 gives "59s" and not "60s". From one hour on the
    // minutes stay even when they are zero.
    const std::pair<double, const char*> cases[] = {{45.9, "45s"},    {59.9, "59s"},   {60, "1 min"},
                                                    {3599, "59 min"}, {3600, "1h 0m"}, {125 * 60, "2h 5m"}};
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(texts::duration(seconds), expected) << seconds;
}

TEST(Texts, RowDates) {
    // A fixed present moment is passed in, so the results do not depend on the day the test runs.
    const QDateTime now(QDate(2026, 3, 11), QTime(10, 0)); // a Wednesday
    // Calendar days count, not elapsed hours: 23:59 is about ten hours before now and is still
    // "Yesterday".
    EXPECT_EQ(texts::when(QDateTime(QDate(2026, 3, 10), QTime(23, 59)), now), "Yesterday");
    EXPECT_EQ(texts::when(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), now), QLocale().dayName(4))
        << "six days ago";
    // Seven days back falls on the same weekday as today, where a day name would be ambiguous, so
    // the date takes over.
    EXPECT_EQ(texts::when(QDateTime(QDate(2026, 3, 4), QTime(9, 0)), now), "Mar 4") << "seven days ago";
    // The time's format follows the locale, so the hour, the minutes and the absence of seconds
    // are checked separately instead of one fixed string.
    const QString today = texts::when(QDateTime(QDate(2026, 3, 11), QTime(8, 5, 30)), now);
    EXPECT_TRUE(today.contains("8") && today.contains("05")) << today.toStdString();
    EXPECT_FALSE(today.contains("30")) << "no seconds";
}

TEST(Texts, StoredModelsInTheSizesTheModelRowsUse) {
    const struct {
        std::uint64_t bytes;
        State state;
        const char* text;
    } cases[] = {
        {37'853'184, State::ready, "36 MB stored on this computer"}, // the model row's "36 MB", not 36.10 MiB
        {0, State::ready, "None stored on this computer"},
        {0, State::error, "None stored on this computer"},
        {0, State::loading, ""}, // the model row already says "Loading…"
        {37'853'184, State::loading, "36 MB stored on this computer"},
        {200'000, State::downloading, "1 MB stored on this computer"},
    };
    // Sizes are in units of 1024 * 1024 bytes: 37,853,184 bytes are 36.10 of them, shown as 36. A
    // small but non-zero amount, such as 200,000 bytes, is shown as 1 MB and not as none. With
    // zero bytes the state decides between "None" and an empty text.
    for (const auto& c : cases)
        EXPECT_EQ(texts::storedModels(c.bytes, c.state), c.text) << c.bytes << " " << int(c.state);
}

TEST(Texts, ModelStatusOfSettingsAndOnboarding) {
    const ipc::ModelStatus down{State::downloading, 0.424, std::nullopt};
    const ipc::ModelStatus paused{State::paused, 0.5, std::nullopt};
    const ipc::ModelStatus failed{State::error, std::nullopt, "offline"};
    const ipc::ModelStatus silent{State::error, std::nullopt, std::nullopt};
    EXPECT_EQ(texts::settingsModelStatus(down), "Downloading 42%");
    EXPECT_EQ(texts::settingsModelStatus(paused), "Download paused at 50%");
    EXPECT_EQ(texts::settingsModelStatus({State::ready, 1.0, std::nullopt}), "Ready · works offline");
    // The error's own message is the status; the general wording appears when there is none.
    EXPECT_EQ(texts::settingsModelStatus(failed), "offline");
    EXPECT_EQ(texts::settingsModelStatus(silent), "Not available");
    // The download's size comes from the catalogue; the ready model's from the worker.
    EXPECT_EQ(texts::onboardingModelStatus(down, 142u << 20), "42% · 60 of 142 MB");
    // 142u << 20 is 142 MB in bytes, and half of that is 71. For the 42.4% case 0.424 * 142 =
    // 60.2, shown as 60.
    EXPECT_EQ(texts::onboardingModelStatus(paused, 142u << 20), "Paused at 50% · 71 of 142 MB");
    // Without a total size there is nothing to take a share of, so the percentage stands alone.
    EXPECT_EQ(texts::onboardingModelStatus(down), "42%");
    // 147,964,211 bytes divided by 1,048,576 are 141.1, shown as 141. Without the model's info the
    // sentence about the size is left out.
    EXPECT_EQ(texts::onboardingModelStatus({State::ready, 1.0, std::nullopt,
                                            ipc::ModelInfo{"Whisper base.en", "whisper", 147964211, {"en"}}}),
              "Ready. 141 MB on this computer.");
    EXPECT_EQ(texts::onboardingModelStatus({State::ready}), "Ready.");
    EXPECT_EQ(texts::onboardingModelStatus({State::loading, std::nullopt, std::nullopt}), "Preparing…");
    EXPECT_EQ(texts::onboardingModelStatus(silent), "Download failed: unknown error. Check your connection.");
    EXPECT_EQ(texts::onboardingModelProgress(down), 0.424);
    // A ready model fills the bar even when it reports no progress, while a failed one without
    // progress leaves it empty.
    EXPECT_EQ(texts::onboardingModelProgress({State::ready, std::nullopt, std::nullopt}), 1.0);
    EXPECT_EQ(texts::onboardingModelProgress(failed), 0.0);
}

TEST(Texts, PracticeInstructionAndResult) {
    EXPECT_EQ(texts::practiceInstruction(core::DictationKey::rightControl, core::DictationKeyMode::hold),
              "Click in the box, hold right Ctrl and read the sentence below. Release to insert.");
    EXPECT_EQ(texts::practiceInstruction(core::DictationKey::menu, core::DictationKeyMode::toggle),
              "Click in the box, tap Menu, read the sentence below, then tap Menu again.");
    // The second argument is in milliseconds and is rounded to the nearest second, but not below
    // one: 400 gives 1, 1499 gives 1 and 2600 gives 3. The unit is singular for 1.
    EXPECT_EQ(texts::practiceResult(7, 400), "Nice! 7 words in 1 second.");
    EXPECT_EQ(texts::practiceResult(7, 2600), "Nice! 7 words in 3 seconds.");
    EXPECT_EQ(texts::practiceResult(2, 1499), "Nice! 2 words in 1 second.");
}

} // namespace
