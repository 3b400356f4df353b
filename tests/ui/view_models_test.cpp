// The pages' view-models over the real stores: saving words and snippets from the editors' texts, the
// cue checks, learned corrections newest first; the history list, search and statistics; the shortcut
// recorder and the version clicks; the onboarding's steps, practice box and result; the About page's
// changes and licences.
#include "app_fixture.h"
#include "core/rules/TextRules.h"
#include "ui/WindowFrame.h"
#include "ui/models/AboutModel.h"
#include "ui/models/HistoryModel.h"
#include "ui/models/OnboardingModel.h"
#include "ui/models/RulesModel.h"
#include "ui/models/SettingsModel.h"
#include "view_harness.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace sorvane;
using namespace sorvane::ui;
namespace t = sorvane::testing;

namespace {

// Tests the view-models through the calls and properties a page would use, then checks the result
// in the stores, the settings or the JSON files on disk. The fixtures build each model over the
// same stores the test inspects, so an edit can be followed from the model to the store and back
// into the rows. Time, permissions and shortcut grabbing are supplied by the tests, which change
// them between calls. Histories read from disk load in the background and must be settled before
// rows are counted. The file helper parses a file anew at each call and throws on missing or
// broken JSON, which fails the test.
nlohmann::json file(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

class RulesModelTest : public t::AppFixture {
protected:
    // Shares the fixture's two stores, so a test may fill them directly and read the outcome
    // through the model.
    RulesModel model{rules, learned};
};

TEST_F(RulesModelTest, WordsAreSavedWithTheirSpellingsSplitAndTrimmed) {
    // An empty id means a new word. The spellings are split at commas, trimmed, and empty pieces
    // dropped: the doubled and the trailing comma add nothing, which leaves two.
    model.saveWord({}, "  Kubernetes ", "cooper netties,, cuber nettis ,");
    // Read straight after saving, so the write must be complete when saveWord returns.
    const auto stored = file(data.path() / "rules.json")["dictionary"];
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["word"], "Kubernetes");
    EXPECT_EQ(stored[0]["soundsLike"], nlohmann::json({"cooper netties", "cuber nettis"}));
    // Rows are addressed by id rather than by position; this id is used for the deletion further
    // down.
    const QString id = model.words()[0].toMap()["id"].toString();
    EXPECT_EQ(model.soundsLikeText(id), "cooper netties, cuber nettis");

    model.saveWord({}, "kubernetes", "kube");
    EXPECT_EQ(model.words().size(), 1) << "the same word ignoring case merges";
    model.saveWord({}, "Sorvane", "");
    // A word without spellings shows a dash in its row instead of an empty cell.
    EXPECT_EQ(model.words()[1].toMap()["soundsLike"], "—");
    EXPECT_FALSE(RulesModel::canSaveWord(" \n"));
    model.deleteWord(id);
    // Deleting Kubernetes leaves Sorvane, the word saved after it.
    EXPECT_EQ(file(data.path() / "rules.json")["dictionary"].size(), 1u);
}

TEST_F(RulesModelTest, SnippetCuesAreCheckedAndSaved) {
    // The cue is trimmed because it is compared with speech, while blanks and line breaks in the
    // expansion are part of what gets inserted.
    model.saveSnippet({}, " my email ", "me@example.com\n");
    const auto stored = file(data.path() / "rules.json")["snippets"];
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["cue"], "my email");
    EXPECT_EQ(stored[0]["expansion"], "me@example.com\n") << "the expansion is kept as typed";
    const QString id = model.snippets()[0].toMap()["id"].toString();

    struct Case {
        const char* cue;
        // The snippet being edited, or empty for a new one; it keeps a snippet from counting as
        // its own duplicate.
        QString id;
        const char* message;
        bool blocking;
        bool canSave;
    };
    // The three results vary separately. "My   Email" equals the stored cue once case and runs of
    // blanks are ignored, so it blocks, but the same cue under its own id passes. "thank you"
    // warns and can still be saved. A blank cue gives no message, yet can't be saved, so an
    // untouched editor shows no complaint.
    const Case cases[] = {
        {"My   Email", {}, "You already have a snippet for this cue.", true, false},
        {"my email", id, "", false, true},
        {"thank you", {}, "People say this a lot — it may expand when you don't mean it.", false, true},
        {"email", {}, "Use two or more words, so everyday speech doesn't trigger it.", true, false},
        {"  ", {}, "", false, false},
    };
    for (const auto& c : cases) {
        const QVariantMap problem = model.cueProblem(c.cue, c.id);
        EXPECT_EQ(problem["message"].toString(), QString::fromUtf8(c.message)) << c.cue;
        EXPECT_EQ(problem["blocking"].toBool(), c.blocking) << c.cue;
        EXPECT_EQ(model.canSaveSnippet(c.cue, "text", c.id), c.canSave) << c.cue;
    }
    EXPECT_FALSE(model.canSaveSnippet("my address", " \n", {})) << "a blank expansion";
}

TEST_F(RulesModelTest, LearnedCorrectionsNewestFirstAndForgotten) {
    core::LearnedCorrections corrections;
    // Appended oldest first, so the model has to turn the order round: "Sorvane" was added last
    // and is expected in row 0.
    for (const auto& [heard, written] :
         {std::pair{"cooper netties", "Kubernetes"}, {"sore vane", "Sorvane"}}) {
        core::LearnedCorrections::Entry entry;
        entry.heard = heard;
        entry.written = written;
        corrections.entries.push_back(entry);
    }
    learned.setLearned(corrections);
    ASSERT_EQ(model.learned().size(), 2);
    EXPECT_EQ(model.learned()[0].toMap()["written"], "Sorvane");
    // The id comes from row 0, so this also shows that a reversed row still carries its own
    // entry's id.
    model.forgetLearned(model.learned()[0].toMap()["id"].toString());
    ASSERT_EQ(model.learned().size(), 1);
    // The removal must reach the file too, or the correction would be back at the next start.
    EXPECT_EQ(file(data.path() / "learned.json")["entries"].size(), 1u);
}

TEST_F(RulesModelTest, ImportAndExportReportProblems) {
    const auto url = [&](const char* name) {
        return QUrl::fromLocalFile(QString::fromStdString((data.path() / name).string()));
    };
    model.saveWord({}, "Kubernetes", "");
    // An empty text stands for success; there is no separate flag.
    EXPECT_EQ(model.exportTo(url("export.json"))["text"], "");
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the import reads it.
    std::ofstream(data.path() / "bad.json") << "{ not json";
    EXPECT_TRUE(model.importFrom(url("bad.json"))["text"].toString().startsWith("Couldn't import the file"));
    EXPECT_EQ(model.words().size(), 1) << "a failed import changes nothing";
    { std::ofstream(data.path() / "huge.json") << "{"; }
    // One byte over the limit. The content is broken JSON as well, so getting the size message
    // shows that the size is checked before parsing.
    std::filesystem::resize_file(data.path() / "huge.json", core::TextRules::maxFileBytes + 1); // sparse
    EXPECT_EQ(model.importFrom(url("huge.json"))["text"],
              "Couldn't import the file: it is larger than 32 MB");

    // Rejected entries: the count, and what an entry needs.
    core::TextRules incoming;
    // A blank word and a one-word cue are refused, and Sorvane is taken. That gives 2 rejected
    // entries, and 2 words together with the Kubernetes saved above.
    incoming.dictionary.push_back({core::Uuid::random(), "  ", {}});
    incoming.dictionary.push_back({core::Uuid::random(), "Sorvane", {}});
    incoming.snippets.push_back({core::Uuid::random(), "sig", "Best"});
    // Saved through the core type instead of the model, so the entries the editors would refuse do
    // reach the file.
    incoming.save(data.path() / "partly.json");
    const QVariantMap shown = model.importFrom(url("partly.json"));
    EXPECT_EQ(shown["text"], "2 entries weren't imported");
    EXPECT_EQ(shown["detail"], "A word needs a spelling, and a snippet needs a cue of two or more words and "
                               "something to expand to.");
    EXPECT_EQ(model.words().size(), 2);
}

TEST_F(RulesModelTest, TheExportProposesTheDocumentsFolder) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_EQ(model.exportProposal(),
              QUrl::fromLocalFile(QDir(documents).filePath("Sorvane words and snippets.json")));
    // The name alone at the root is what an empty folder path would lead to.
    EXPECT_NE(model.exportProposal().toLocalFile(), "/Sorvane words and snippets.json");
}

class HistoryModelTest : public t::AppFixture {};

TEST_F(HistoryModelTest, RowsSearchAndStatistics) {
    // Taken once, so the entries' ages are measured from the same moment.
    const core::Date now = core::Date::now();
    std::vector<core::HistoryEntry> entries(3);
    entries[0].text = "ship the release today";
    entries[0].date = now.adding(-60);
    entries[0].durationMs = 6000;
    entries[0].appName = "Editor";
    entries[1].text = "lunch at noon";
    entries[1].date = now.adding(-86400 * 10);
    entries[1].durationMs = 3000;
    entries[2].text = "older words";
    entries[2].date = now.adding(-86400 * 30);
    // Written before the store is created, because the store reads the file when it starts.
    writeHistory(entries);
    app::HistoryStore stored(settings, data.path());
    HistoryModel model(stored, clipboard, {});
    t::settle(stored); // the rows follow the history once it has loaded

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0), HistoryModel::AppRole), "Editor");
    {
        QSignalSpy counted(&model, &HistoryModel::countChanged);
        // A new entry goes to the top, so it is row 0 and also the front entry removed below.
        // Adding and removing announce the count once each.
        stored.add("a new one", 1000, std::nullopt); // the rows are the history's own, not a copy
        EXPECT_EQ(model.rowCount(), 4);
        EXPECT_EQ(model.textAt(0), "a new one");
        EXPECT_EQ(counted.count(), 1);
        stored.remove(stored.entries().front().id);
        EXPECT_EQ(model.rowCount(), 3);
        EXPECT_EQ(counted.count(), 2);
    }
    // An entry without an app name is shown as having gone to the clipboard.
    EXPECT_EQ(model.data(model.index(1), HistoryModel::AppRole), "Clipboard");
    // The four words of "ship the release today"; the entries 10 and 30 days old don't count.
    EXPECT_EQ(model.words(), "4");
    EXPECT_NE(model.speed(), "—");

    model.setQuery("LUNCH");
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.textAt(0), "lunch at noon");
    // Row 0 is a position in the filtered list. In the whole history this entry is row 1, so
    // copying has to translate the row first.
    model.copy(0);
    EXPECT_EQ(clipboard.text(), "lunch at noon");
    model.setQuery("xyz");
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.emptyTitle(), "No matches for “xyz”");

    // With the search cleared, row 1 is again a position in the whole history, here "lunch at
    // noon".
    model.setQuery({});
    model.remove(1);
    EXPECT_EQ(stored.count(), 2);
    EXPECT_EQ(model.rowCount(), 2) << "the list follows the store";
}

// Typing and deleting in the search box: each list is the one a fresh search gives, also when the history
// changes between two keystrokes (the searches already made name positions that have moved).
TEST_F(HistoryModelTest, TypingAndDeletingInTheSearchBoxShowWhatAFreshSearchShows) {
    app::HistoryStore stored(settings, data.path());
    t::settle(stored);
    for (const char* text : {"lunch at noon", "launch the release", "lunar eclipse", "dinner"})
        stored.add(text, 1000, std::nullopt);
    HistoryModel model(stored, clipboard, {});
    // Reads the texts through the model's rows, in the order in which the list would show them.
    const auto rows = [&] {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.textAt(row);
        return out;
    };
    // A new model with a single query has no earlier searches to build on, so its list is the
    // reference for the long-lived one.
    const auto fresh = [&](const QString& query) {
        HistoryModel other(stored, clipboard, {});
        other.setQuery(query);
        QStringList out;
        for (int row = 0; row < other.rowCount(); ++row)
            out << other.textAt(row);
        return out;
    };
    // "lunc" leaves just "lunch at noon", and deleting the c must bring "lunar eclipse" back.
    // "lunar month" arrives before the second-last visit to "lu" and moves the older entries down
    // by one, so positions found for "lu" earlier no longer fit. "a lull" does the same for "l".
    const struct {
        const char* query;
        const char* added; // recorded just before this keystroke
    } steps[] = {{"l", nullptr},   {"lu", nullptr}, {"lun", nullptr},       {"lunc", nullptr},
                 {"lun", nullptr}, {"lu", nullptr}, {"lun", "lunar month"}, {"lu", nullptr},
                 {"l", "a lull"},  {"la", nullptr}, {"l", nullptr},         {"", nullptr}};
    for (const auto& step : steps) {
        // Added while the previous query is still set, so the model has to handle the new entry
        // before the next keystroke.
        if (step.added) stored.add(step.added, 1000, std::nullopt);
        model.setQuery(step.query);
        EXPECT_EQ(rows(), fresh(step.query)) << "\"" << step.query << "\"";
        EXPECT_EQ(model.count(), int(fresh(step.query).size())) << step.query;
    }
}

// While a long history is still being read the list says so instead of "No dictations yet".
TEST_F(HistoryModelTest, AHistoryStillLoadingSaysSo) {
    // Deliberately not settled: the model must be created while the store is still reading.
    app::HistoryStore reading{settings, data.path()};
    HistoryModel model(reading, clipboard, {});
    QSignalSpy titled(&model, &HistoryModel::emptyTitleChanged);
    EXPECT_TRUE(model.loading());
    EXPECT_EQ(model.emptyTitle(), "Loading history…");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading(); }, 10000));
    EXPECT_EQ(model.emptyTitle(), "No dictations yet");
    // The title depends on loading as well as on the query, so the end of loading must announce it
    // or a view would keep the old text.
    EXPECT_GE(titled.count(), 1);
}

TEST_F(HistoryModelTest, AnEmptyHistoryHasNoSpeed) {
    HistoryModel model(history, clipboard, {});
    // Without recorded time there is no rate to work out, so a dash stands in and the note stays
    // empty.
    EXPECT_EQ(model.speed(), "—");
    EXPECT_EQ(model.speedNote(), "");
    EXPECT_EQ(model.emptyTitle(), "No dictations yet");
}

TEST(CorrectLast, SaveNeedsAChangedTextThatIsNotBlank) {
    // The comparison with the old text is exact, while the check for blank text ignores white
    // space; this is why "same " may be saved and " \n " may not.
    EXPECT_FALSE(HistoryModel::canSave("same", "same"));
    EXPECT_TRUE(HistoryModel::canSave("same ", "same")) << "a trailing blank is a change";
    EXPECT_FALSE(HistoryModel::canSave(" \n ", "same"));
    EXPECT_TRUE(HistoryModel::canSave("other", "same"));
}

class SettingsModelTest : public t::AppFixture {
protected:
    // The order of the members matters: the recorder is given the shortcuts, and the model both of
    // them. The list of recordings comes before the recorder that reports to it and so outlives
    // it.
    app::GlobalShortcuts shortcuts{std::make_unique<t::FakeShortcutGrabber>()};
    int beeps = 0;
    std::vector<bool> recordings;
    ShortcutRecorder recorder{settings, shortcuts, [this] { ++beeps; }};
    // The model asks for the time through a lambda that returns this field, so a test moves the
    // clock by assigning to it.
    QDateTime now = QDateTime::currentDateTime();
    SettingsModel model{
        {settings, shortcuts, history, audio, recorder, nullptr, "Sorvane 0.1.0 (1)", false, {}, {}},
        [this] { return now; }};
    SettingsModelTest() {
        // Notes the value at each signal, so a needless signal shows up as an extra entry.
        QObject::connect(&recorder, &ShortcutRecorder::recordingChanged,
                         [this] { recordings.push_back(recorder.recording()); });
    }
    static constexpr auto ctrl = Qt::ControlModifier;
};

TEST_F(SettingsModelTest, RecorderTakesAStrongCombinationAndPausesTheShortcutsMeanwhile) {
    recorder.start();
    // While paused, a combination already in use can reach the recorder instead of setting off its
    // action.
    EXPECT_TRUE(shortcuts.paused());
    EXPECT_EQ(model.correctSymbol(), "…");
    EXPECT_EQ(model.correctDetail(), "Press the keys. Esc cancels, Backspace turns it off");

    // A lone letter is refused but still reported as handled, so it isn't passed on as typing.
    EXPECT_TRUE(recorder.keyPressed('c', {}, "c"));
    EXPECT_EQ(model.correctDetail(),
              QString::fromStdString(std::string(core::RecordedShortcut::needsModifiers)));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(recorder.recording()) << "recording goes on after a problem";

    EXPECT_TRUE(recorder.keyPressed('c', ctrl | Qt::AltModifier, "c"));
    EXPECT_FALSE(recorder.recording());
    EXPECT_FALSE(shortcuts.paused());
    ASSERT_TRUE(settings.correctShortcut());
    EXPECT_EQ(settings.correctShortcut()->symbol(), "Ctrl+Alt+C");
    EXPECT_EQ(model.correctSymbol(), "Ctrl+Alt+C");
    // Just the start and the end: the refused key in between announced nothing.
    EXPECT_EQ(recordings, (std::vector<bool>{true, false}));
}

TEST_F(SettingsModelTest, EscapeCancelsBackspaceTurnsItOffAndTakenCombinationsAreRefused) {
    // A shortcut to lose: cancelling has to leave it as it is, and turning it off has to remove
    // it.
    settings.setCorrectShortcut(core::RecordedShortcut(
        core::KeyCodes::c, core::ModifierBits::control | core::ModifierBits::option, "C"));
    recorder.start();
    recorder.keyPressed(0xFF1B, {}, {}); // Escape
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(model.correctSymbol(), "Ctrl+Alt+C");

    settings.setToggleShortcut(core::GlobalShortcut::controlOptionSpace);
    recorder.start();
    // This combination already starts and stops dictation. The refusal names that use and keeps
    // recording, so the Backspace below acts on the same recording.
    recorder.keyPressed(' ', ctrl | Qt::AltModifier, " ");
    EXPECT_TRUE(recorder.recording());
    EXPECT_TRUE(model.correctDetail().contains("Start/stop dictation"))
        << model.correctDetail().toStdString();
    recorder.keyPressed(0xFF08, {}, {}); // Backspace
    EXPECT_FALSE(recorder.recording());
    EXPECT_FALSE(settings.correctShortcut());
    EXPECT_EQ(model.correctSymbol(), "Off");
    // Off is stored as a value of its own, although the getter above returns no shortcut for it.
    EXPECT_EQ(settings.correctShortcutRawValue(), "off");
}

// A start/stop shortcut another program holds is said (onboarding shows the row then) and another is
// offered; once one is had, the row goes.
TEST_F(SettingsModelTest, ATakenStartStopShortcutIsSaidAndAnotherOffered) {
    auto grabber = std::make_unique<t::FakeShortcutGrabber>();
    // Filled in before the grabber is handed over, since the test gives up its pointer in the next
    // statement.
    grabber->taken.insert({core::KeyCodes::space, core::ModifierBits::control | core::ModifierBits::option});
    app::GlobalShortcuts held{std::move(grabber)};
    ShortcutRecorder heldRecorder{settings, held, [] {}};
    SettingsModel onboarding{
        {settings, held, history, audio, heldRecorder, nullptr, "Sorvane 0.1.0 (1)", false, {}, {}}};
    // Registered after the model was made, so the model has to pick up the failure from the
    // shortcuts and not from its start.
    held.registerShortcuts(core::GlobalShortcut::controlOptionSpace, core::GlobalShortcut::off, std::nullopt);
    EXPECT_TRUE(onboarding.toggleTaken());
    EXPECT_EQ(onboarding.toggleDetail(), "Ctrl+Alt+Space is taken by another app — pick another");
    EXPECT_GE(onboarding.toggleChoices().size(), 3) << "other combinations to pick";
    // This combination isn't in the taken set, so registering it succeeds and clears the notice.
    held.registerShortcuts(core::GlobalShortcut::commandShiftSpace, core::GlobalShortcut::off, std::nullopt);
    EXPECT_FALSE(onboarding.toggleTaken());
    EXPECT_EQ(onboarding.toggleDetail(), "From any app, hands-free");
}

TEST_F(SettingsModelTest, FiveClicksWithinThreeSecondsShowTheDeveloperOptions) {
    for (int i = 0; i < 4; ++i)
        model.versionClicked();
    EXPECT_FALSE(settings.developerMode());
    // Four clicks came at one moment; a fifth 2.9 seconds later is still within three seconds of
    // the first.
    now = now.addMSecs(2900);
    model.versionClicked();
    EXPECT_TRUE(settings.developerMode());

    settings.setDeveloperMode(false);
    // With four seconds between clicks, no span of three seconds holds two of them, however many
    // follow.
    for (int i = 0; i < 6; ++i) {
        now = now.addSecs(4);
        model.versionClicked();
    }
    EXPECT_FALSE(settings.developerMode()) << "clicks four seconds apart never do";
}

TEST_F(SettingsModelTest, ChoicesAndHistoryRows) {
    EXPECT_EQ(model.microphones().size(), 3);
    EXPECT_EQ(model.microphones()[0].toMap()["title"], "System Default (USB Microphone)");
    // The empty value stands for the system default, as the menus hand over texts and can't pass a
    // missing value.
    EXPECT_EQ(model.microphones()[0].toMap()["value"], "");
    EXPECT_EQ(model.toggleChoices()[1].toMap()["title"], "Ctrl+Alt+Space");
    EXPECT_EQ(model.dictationKeyChoices()[0].toMap()["title"], "Menu key");
    EXPECT_TRUE(model.historyEmpty());
    history.add("hello", 1000, std::nullopt);
    EXPECT_EQ(model.historyCount(), "1 dictations");
    model.clearHistory();
    EXPECT_TRUE(model.historyEmpty());
}

class OnboardingModelTest : public t::AppFixture {
protected:
    // Read through a lambda at each question, so a test grants a permission by changing the map.
    QVariantMap permissions{
        {"microphone", "granted"}, {"accessibility", "denied"}, {"inputMonitoring", "denied"}};
    int finished = 0;
    OnboardingModel model{{settings,
                           dictation,
                           delivery,
                           history,
                           nullptr,
                           [this] { return permissions; },
                           {},
                           [this] { ++finished; },
                           false,
                           {}}};
};

TEST_F(OnboardingModelTest, StepsFollowTheSettingAndContinueNeedsMicrophoneAndAccessibility) {
    // A stored step outside the known ones falls back to the first page, without an error.
    settings.setOnboardingStep(7);
    EXPECT_EQ(model.step(), "welcome");
    model.goTo(1);
    EXPECT_EQ(model.step(), "setup");
    EXPECT_EQ(settings.onboardingStep(), 1);
    EXPECT_FALSE(model.canContinue());
    permissions["accessibility"] = "granted";
    // Nothing was signalled or refreshed after the change, so the answer must be worked out anew
    // at the call.
    EXPECT_TRUE(model.canContinue()) << "input monitoring is optional";
    EXPECT_TRUE(model.permissionRows()[1].toMap()["granted"].toBool());
    EXPECT_EQ(model.permissionRows()[2].toMap()["title"], "Input Monitoring");
}

TEST_F(OnboardingModelTest, ThePracticeBoxReceivesTheDictationAndTheResultIsShown) {
    // One space joins the two texts, unless the box is empty or already ends in a space or line
    // break.
    EXPECT_EQ(OnboardingModel::appended("Hi", "there"), "Hi there");
    EXPECT_EQ(OnboardingModel::appended("", "there"), "there");
    EXPECT_EQ(OnboardingModel::appended("Hi\n", "there"), "Hi\nthere");
    EXPECT_EQ(OnboardingModel::appended("Hi ", "there"), "Hi there");

    model.setPracticeText("Hi");
    // Makes the practice box the target of the delivery. The visibility answer is set next, before
    // dictation starts, so that the transcript goes to the box and not to the inserter.
    model.beginPractice();
    delivery.isCaptureTargetVisible = [] { return true; };
    speech.transcript = "there";
    actions.toggleDictation();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dictation.state().which == core::DictationState::Case::listening; }));
    actions.toggleDictation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.result().isEmpty(); }));
    EXPECT_TRUE(model.practiceText().startsWith("Hi ")) << model.practiceText().toStdString();
    // Looking for "here" accepts both "there" and "There", so the check doesn't depend on how the
    // first letter is written.
    EXPECT_TRUE(model.practiceText().contains("here")) << model.practiceText().toStdString();
    EXPECT_TRUE(inserter.inserted.empty()) << "nothing went to another program";
    EXPECT_TRUE(model.result().startsWith("Nice! 1 words in ")) << model.result().toStdString();

    // Finishing stores the setting, calls the callback once and lets go of the practice box; if
    // the box stayed the target, later dictation would still go to it.
    model.finish();
    EXPECT_TRUE(settings.onboardingDone());
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(delivery.captureTarget) << "the box no longer receives dictation";
}

class AboutModelTest : public t::AppFixture {};

TEST_F(AboutModelTest, ShippedDocumentsLoadAndLicencesFallBackToTheirName) {
    // Checked before the model is used, as the rows tested below come from these documents.
    const auto acknowledgements = AboutModel::bundledAcknowledgements();
    ASSERT_TRUE(acknowledgements);
    EXPECT_GE(acknowledgements->libraries.size(), 10u);
    ASSERT_TRUE(AboutModel::bundledChangelog());

    AboutModel about(updates);
    EXPECT_TRUE(about.hasAcknowledgements());
    // Set in the loop when the library is found, so a library missing from the list fails the test
    // as well.
    bool sawFullText = false, sawFallback = false;
    for (const QVariant& item : about.libraries()) {
        const QVariantMap library = item.toMap();
        if (library["name"] == "QCoro")
            sawFullText = library["text"].toString().startsWith("Permission is hereby granted");
        if (library["name"] == "Qt") {
            // Here the full text is replaced by a sentence built from the licence's name.
            sawFallback = library["text"] == "Licensed under LGPL-3.0-only.";
            EXPECT_EQ(library["link"], "www.qt.io");
        }
    }
    EXPECT_TRUE(sawFullText);
    EXPECT_TRUE(sawFallback);
    EXPECT_FALSE(about.changes().isEmpty()) << "the running version's shipped changes";
    // Something that can't be read as an address gives an empty text, so the row has no link to
    // show.
    EXPECT_EQ(AboutModel::linkText("not a url"), "");
}

// An installation the package manager owns: its updater cannot start, and the page says why instead of
// offering a check or a switch that would do nothing.
TEST_F(AboutModelTest, ASystemInstallationShowsWhyItDoesNotUpdateInsteadOfTheUpdateActions) {
    // The ordinary updater comes first for contrast: an empty note goes with a check action and
    // visible rows.
    AboutModel own(updates);
    EXPECT_EQ(own.updatesNote(), "");
    EXPECT_EQ(own.versionAction(), "check");
    EXPECT_TRUE(own.showsUpdateRows());

    const auto system = systemInstallationUpdates();
    // The updater is declared before this model and so outlives it.
    AboutModel about(*system);
    EXPECT_EQ(about.updatesNote(), t::SystemInstallationUpdater::reason);
    EXPECT_EQ(about.versionAction(), "");
    EXPECT_FALSE(about.showsUpdateRows());
    // The version is still shown, even though there is nothing to do with it.
    EXPECT_EQ(about.versionRow(), "Sorvane 0.1.0");
}

} // namespace

// The main window's kept frame: stored and read back, a stored value that is no frame ignored, and the
// frame placed within the screen it goes back to.
TEST(WindowFrame, IsKeptAndPlacedWithinItsScreen) {
    core::MemoryKeyValueStore store;
    const std::string key = "windowFrameSorvaneMain";
    EXPECT_FALSE(WindowFrame::read(store, key));
    WindowFrame{QRect(120, 80, 900, 640), "HDMI-1"}.write(store, key);
    const auto back = WindowFrame::read(store, key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->geometry, QRect(120, 80, 900, 640));
    EXPECT_EQ(back->screen, "HDMI-1");
    // In turn: a text instead of an object, a position without a size, and a width of zero. All
    // must read as no frame, so that a window is never given an unusable size.
    for (const nlohmann::json& broken : {nlohmann::json("120 80 900 640"), nlohmann::json{{"x", 1}, {"y", 2}},
                                         nlohmann::json{{"x", 1}, {"y", 2}, {"width", 0}, {"height", 5}}}) {
        store.setValue(key, broken);
        EXPECT_FALSE(WindowFrame::read(store, key)) << broken.dump();
    }

    const QRect screen(0, 0, 1280, 800);
    const QSize minimum(820, 560);
    // The size is fitted first, between the minimum and the screen, and the position then moved so
    // that the frame fits. At the right and bottom edge this gives 1280 - 1040 = 240 and 800 - 720
    // = 80. The small frame grows to 820 × 560 and can stay at 10, 10.
    const struct {
        const char* what;
        QRect saved, placed;
    } cases[] = {
        {"inside: kept as it was", {100, 50, 1040, 720}, {100, 50, 1040, 720}},
        {"hanging off the right and bottom: moved in", {900, 600, 1040, 720}, {240, 80, 1040, 720}},
        {"off to the left and top: moved in", {-300, -40, 900, 600}, {0, 0, 900, 600}},
        {"larger than the screen: shrunk to it", {0, 0, 2560, 1440}, {0, 0, 1280, 800}},
        {"smaller than the minimum: grown to it", {10, 10, 300, 200}, {10, 10, 820, 560}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFrame::placed(c.saved, screen, minimum), c.placed) << c.what;
    // This screen spans x from 1280 to 3200, and the frame ends at 2900, so it stays. Measuring
    // from zero instead of the screen's left edge would move it.
    EXPECT_EQ(WindowFrame::placed({2000, 100, 900, 600}, QRect(1280, 0, 1920, 1080), minimum),
              QRect(2000, 100, 900, 600))
        << "a second screen's own coordinates";
}
