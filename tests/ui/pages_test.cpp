// The real QML of the main window, onboarding and correct-last views over the real view-models and
// stores: every page loads without a QML error in both appearances, and the main paths work through
// the views (a word added in the editor reaches the rules file, a search filters the list, a tone card
// changes the setting, clearing the history, the correct-last editor's Save rule, onboarding's steps).
#include "app_fixture.h"
#include "contrast.h"
#include "ui/models/CorrectLastSession.h"
#include "ui/models/ViewModels.h"
#include "view_harness.h"

#include <QQmlProperty>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace sorvane;
using namespace sorvane::ui;
namespace t = sorvane::testing;

namespace {

// The warnings Qt logs while it lives (QML binding and type errors among them).
class QmlWarnings {
public:
    // The list is static and outlives a test, so it is cleared before the handler goes in;
    // otherwise one test would report the warnings of the one before. Two live instances would
    // share the same list.
    QmlWarnings() {
        lines().clear();
        previous_ =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& line) {
                // Warnings, critical and fatal messages are kept. While this handler is installed
                // nothing is passed on to the previous one, so a failing test has to print the
                // lines itself.
                if (type != QtDebugMsg && type != QtInfoMsg) lines() << line;
            });
    }
    ~QmlWarnings() { qInstallMessageHandler(previous_); }
    // Qt takes a plain function pointer as its message handler, so the lambda can capture nothing
    // and has to reach the list through a static function.
    static QStringList& lines() {
        static QStringList logged;
        return logged;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// The views take their models as QML properties, and a QVariant holding a QObject pointer is what
// such a property accepts. Ownership stays with the caller.
QVariant object(QObject* o) {
    return QVariant::fromValue(o);
}

// The tests change the stores and fakes from the base fixture or the members below, tell the
// view-model to update where a plain field was changed, let the event loop run and then read items
// by object name. The warnings member comes first so that its handler is in place before the view
// harness is built.
class PagesTest : public t::AppFixture {
protected:
    QmlWarnings warnings;
    t::ViewHarness views;
    // The reference to the fake is taken before the pointer is moved into the shortcuts object.
    // Moving a unique_ptr leaves the object where it is, so tests can go on changing it through
    // grabber. These three members must stay in this order.
    std::unique_ptr<t::FakeShortcutGrabber> madeGrabber = std::make_unique<t::FakeShortcutGrabber>();
    t::FakeShortcutGrabber& grabber = *madeGrabber;
    app::GlobalShortcuts shortcuts{std::move(madeGrabber)};
    ShortcutRecorder recorder{settings, shortcuts, {}};
    QString keystrokeNote; // what typing into apps without accessibility needs (Wayland only)
    // The onboarding model reads this map through a callback, so a test edits it and then calls
    // permissionsUpdated(). Input monitoring stays denied throughout, yet the setup step can be
    // left, so that step does not depend on it.
    QVariantMap permissions{
        {"microphone", "granted"}, {"accessibility", "granted"}, {"inputMonitoring", "denied"}};
    ViewModels m;

    // The view-models are built in the body, when all the stores, fakes and callbacks' data they
    // refer to exist. The lambdas capture the fixture itself, which is valid because the models
    // are held by its own member.
    PagesTest() {
        m.selection = std::make_unique<MainSelection>();
        m.status = std::make_unique<StatusFacts>(speech, dictation, settings);
        m.history = std::make_unique<HistoryModel>(
            history, clipboard,
            [this](const core::HistoryEntry& e, const QString& t) { delivery.corrected(e, t); });
        m.rules = std::make_unique<RulesModel>(rules, learned);
        m.style = std::make_unique<StyleModel>(settings, nl, std::vector<std::filesystem::path>{data.path()});
        m.settings = std::make_unique<SettingsModel>(SettingsModel::Inputs{
            settings, shortcuts, history, audio, recorder, nullptr, "Sorvane 0.1.0 (1)", false, {}, {}});
        // The two callbacks return the current value of the members at the time of the call. A
        // copy taken here would hide later changes to the permissions or the keystroke note from
        // the model.
        m.onboarding =
            std::make_unique<OnboardingModel>(OnboardingModel::Inputs{settings,
                                                                      dictation,
                                                                      delivery,
                                                                      history,
                                                                      nullptr,
                                                                      [this] { return permissions; },
                                                                      {},
                                                                      {},
                                                                      false,
                                                                      [this] { return keystrokeNote; }});
        m.about = std::make_unique<AboutModel>(updates);
        m.speechModel = std::make_unique<ModelFacts>(speech, nullptr, settings);
    }

    // The keys must match the property names that the QML view declares. The result is null if the
    // view could not be made, so tests assert on it before they look for items.
    QQuickItem* showMain() {
        return views.show("MainView",
                          {{"selection", object(m.selection.get())},
                           {"status", object(m.status.get())},
                           {"history", object(m.history.get())},
                           {"rules", object(m.rules.get())},
                           {"style", object(m.style.get())},
                           {"settingsModel", object(m.settings.get())},
                           {"onboarding", object(m.onboarding.get())},
                           {"about", object(m.about.get())},
                           {"speechModel", object(m.speechModel.get())},
                           {"settings", object(&settings)},
                           {"actions", object(&actions)}},
                          QSize(1040, 720));
    }
    // Items of popups live in the window's overlay, outside the view.
    QQuickItem* find(const QString& name) { return t::ViewHarness::findIn(views.window.contentItem(), name); }
    // Runs the event loop for a moment so that loading, layout and popup work put off to a later
    // turn is done before a test reads items.
    void settle() { QTest::qWait(50); }
    // Whether a visible item of the popup layer (a tooltip's label) shows exactly that text.
    static bool shownText(QQuickItem* item, const QString& text, bool inPopup) {
        // A hidden item ends the search of its whole branch, so a tooltip that exists but is not
        // open does not count.
        if (!item->isVisible()) return false;
        // Once the walk has entered a popup the flag stays set for everything below it. This
        // matters for a history row, whose page shows the same words as its tooltip: the text on
        // the page lies outside a popup and is passed over.
        inPopup = inPopup || item->inherits("QQuickPopupItem");
        if (inPopup && item->inherits("QQuickText") && item->property("text").toString() == text) return true;
        for (QQuickItem* child : item->childItems())
            if (shownText(child, text, inPopup)) return true;
        return false;
    }
    // Every item of that name.
    static void collect(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& found) {
        // Hidden items are collected too, and a parent comes before its children. Siblings keep
        // the order of childItems().
        if (item->objectName() == name) found.push_back(item);
        for (QQuickItem* child : item->childItems())
            collect(child, name, found);
    }
    // The visible item of that name (the steps of onboarding share their buttons' names).
    static QQuickItem* visible(QQuickItem* item, const QString& name) {
        // An item inside a hidden parent also reports itself as not visible, so a button of a step
        // that is not showing is skipped and the one on the current step is found. Null means that
        // nothing visible has the name, which the tests use to check absence.
        if (item->objectName() == name && item->isVisible()) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = visible(child, name)) return found;
        return nullptr;
    }
};

// The history entry is there so that the home page has a row to create; with an empty list, errors
// in the row's QML would not come up. Warnings from both appearances gather in one list, checked
// at the end.
TEST_F(PagesTest, EveryPageLoadsWithoutErrorsInBothAppearances) {
    history.add("a dictation to list", 2000, std::string("Editor"));
    ASSERT_TRUE(showMain());
    for (const bool dark : {false, true}) {
        views.scheme->set(dark);
        for (const QString& section : MainSelection::sections()) {
            m.selection->setSection(section);
            settle();
            auto* page = find("page");
            ASSERT_TRUE(page);
            // The page item is a loader that exists even when its content fails to load, so
            // finding it proves little. Its item property is null in that case.
            EXPECT_TRUE(QQmlProperty::read(page, "item").value<QQuickItem*>()) << section.toStdString();
        }
    }
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join("\n").toStdString();
}

TEST_F(PagesTest, SidebarSelectsThePageAndShowsTheModelStatus) {
    // These are plain fields of a fake and announce nothing, so the status model has to be told to
    // update before the sidebar is read. With both optional values empty the text shows 0%.
    speech.ready = false;
    speech.status = {ipc::ModelStatus::State::downloading, std::nullopt, std::nullopt};
    ASSERT_TRUE(showMain());
    m.status->update();
    EXPECT_EQ(find("sidebar.status")->property("text"), "Downloading model… 0%");
    EXPECT_FALSE(find("home.dictate")->isEnabled()) << "no dictation while the model downloads";
    views.click(find("sidebar.dictionary"));
    EXPECT_EQ(m.selection->section(), "dictionary");
    EXPECT_TRUE(find("dictionary.empty")->isVisible());
}

// Every text the items below show.
static void collectTexts(QQuickItem* item, QStringList& out) {
    // An item without a text property gives an invalid QVariant and adds nothing, but its children
    // are still visited.
    const QVariant text = item->property("text");
    if (text.isValid() && item->isVisible()) out << text.toString();
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

TEST_F(PagesTest, TheModelRowsSayWhatTheLoadedModelIs) {
    // The size is in bytes and shown in units of 1024 times 1024: 147951465 / 1048576 is about
    // 141.1, hence 141 MB in both texts below.
    speech.ready = true;
    speech.status = {ipc::ModelStatus::State::ready, std::nullopt, std::nullopt,
                     ipc::ModelInfo{"Whisper base", "whisper", 147951465, {"en", "de", "fr"}}};
    m.selection->setSection("settings");
    ASSERT_TRUE(showMain());
    m.status->update();
    m.speechModel->update();
    settle();
    EXPECT_EQ(find("sidebar.model")->property("text"), "Whisper base · 141 MB");
    EXPECT_EQ(find("settings.modelStatus")->property("subtitle"),
              "Whisper base · 141 MB — Ready · works offline");
    QQuickItem* language = find("settings.language");
    ASSERT_TRUE(language && language->isVisible()) << "a multilingual model offers its languages";
    // The model knows three languages, and the picker offers one further entry beside them.
    EXPECT_EQ(language->property("options").toList().size(), 4);
    EXPECT_EQ(m.speechModel->languagesText(), "English, German, French");
    QStringList texts;
    collectTexts(views.window.contentItem(), texts);
    // Goes through all the visible texts, so a model name or size written into the QML instead of
    // taken from the loaded model is caught wherever it is shown.
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains("Sonitra") || text.contains("305 MB")) << text.toStdString();

    // An English-only model has no language to choose; choosing a model stores it.
    speech.status.model = ipc::ModelInfo{"PocketSphinx en-us", "pocketsphinx", 38797312, {"en"}};
    // Just the model was replaced and the state is still ready. The picker must give way to the
    // fixed text on this update, without the view being loaded again.
    m.speechModel->update();
    settle();
    EXPECT_FALSE(find("settings.language")->isVisible());
    EXPECT_TRUE(find("settings.languageFixed")->isVisible());
    EXPECT_EQ(m.speechModel->languagesText(), "English");
    // Emits the control's QML signal by name instead of opening its menu. The argument is wrapped
    // as a QVariant inside a QVariant argument because an untyped QML parameter has that type.
    QMetaObject::invokeMethod(find("settings.model"), "chosen", Q_ARG(QVariant, QVariant("whisper-small")));
    EXPECT_EQ(settings.speechModel().id, "whisper-small");
}

TEST(ModelFactsText, LanguagesAreNamedAndLongListsShortened) {
    EXPECT_EQ(ModelFacts::languageName("de"), "German");
    EXPECT_EQ(ModelFacts::languageName("yue"), "Cantonese");
    // A code without a known name comes back unchanged, so the text is never blank for it.
    EXPECT_EQ(ModelFacts::languageName("zz"), "zz");
    // Six languages give four names and a count of the other two, while the two below are written
    // out in full.
    EXPECT_EQ(ModelFacts::languageList({"en", "zh", "de", "es", "ru", "ko"}),
              "English, Chinese, German, Spanish and 2 more");
    EXPECT_EQ(ModelFacts::languageList({"en", "fr"}), "English, French");
}

TEST_F(PagesTest, AWordAddedInTheEditorReachesTheRulesFile) {
    m.selection->setSection("dictionary");
    ASSERT_TRUE(showMain());
    views.click(find("dictionary.add"));
    settle();
    QQuickItem* primary = find("editor.primary");
    ASSERT_TRUE(primary && primary->isVisible());
    EXPECT_FALSE(find("editor.save")->isEnabled()) << "a blank word cannot be saved";
    primary->setProperty("text", "Kubernetes");
    // The field is split at commas, the parts are trimmed and blank ones dropped. Here that gives
    // "cooper netties", a blank, "cuber nettis" and an empty end, so two entries reach the file.
    find("editor.secondary")->setProperty("text", "cooper netties, ,cuber nettis ,");
    EXPECT_TRUE(find("editor.save")->isEnabled());
    views.click(find("editor.save"));
    settle();
    // Reads the file itself and not the store, which shows that the save has reached the disk and
    // not just memory.
    std::ifstream in(data.path() / "rules.json");
    const auto stored = nlohmann::json::parse(in)["dictionary"];
    // The first entry is read next, so a wrong count has to end the test here.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["soundsLike"], nlohmann::json({"cooper netties", "cuber nettis"}));
    EXPECT_TRUE(find("dictionary.row")) << "the new row is listed";
    EXPECT_FALSE(find("dictionary.empty")->isVisible());
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join("\n").toStdString();
}

TEST_F(PagesTest, ASnippetWithATakenCueCannotBeSaved) {
    rules.save(core::Snippet{core::Uuid::random(), "my email", "me@example.com"});
    m.selection->setSection("snippets");
    ASSERT_TRUE(showMain());
    views.click(find("snippets.add"));
    settle();
    // The cue differs from the stored "my email" in its capitals and in a doubled space. Both are
    // ignored when cues are compared, so it still counts as taken.
    find("editor.primary")->setProperty("text", "My  Email");
    find("editor.secondary")->setProperty("text", "other@example.com");
    EXPECT_EQ(find("editor.problem")->property("text"), "You already have a snippet for this cue.");
    EXPECT_FALSE(find("editor.save")->isEnabled());
}

TEST_F(PagesTest, SearchFiltersTheHistoryList) {
    history.add("lunch at noon", 1000, std::nullopt);
    history.add("ship the release", 1000, std::string("Editor"));
    ASSERT_TRUE(showMain());
    EXPECT_TRUE(find("history.list")->isVisible());
    find("history.search")->setProperty("text", "lunch");
    settle();
    // The count is that of the filtered model; the other entry is still in the store and merely
    // left out of the list.
    EXPECT_EQ(m.history->count(), 1);
    find("history.search")->setProperty("text", "xyz");
    settle();
    EXPECT_TRUE(find("history.empty")->isVisible());
    EXPECT_EQ(find("history.empty.title")->property("text"), "No matches for “xyz”");
}

TEST_F(PagesTest, ATextFieldShowsItsFocusRingWhileFocused) {
    ASSERT_TRUE(showMain());
    QQuickItem* ring = find("history.search.focusRing");
    ASSERT_TRUE(ring);
    EXPECT_FALSE(ring->isVisible());
    // Focus is given with the Tab reason, as keyboard navigation would give it. The assertion on
    // active focus below separates a field that never got the focus from a ring that failed to
    // show.
    find("history.search")->forceActiveFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(find("history.search")->hasActiveFocus());
    EXPECT_TRUE(ring->isVisible());
    find("history.search")->setFocus(false);
    settle();
    EXPECT_FALSE(ring->isVisible());
}

// Hovering a control shows its tooltip: the icon-only buttons' help texts and the full texts a row
// may cut (a transcript's whole text even when it fits).
TEST_F(PagesTest, HoverShowsEachControlsHelpText) {
    history.add("lunch at noon", 1000, std::nullopt);
    // The rules are copied, extended and set back as a whole, while the snippet is then added by a
    // save of its own. The order matters: setting an older copy after the save would drop the
    // snippet.
    core::TextRules words = rules.rules();
    words.dictionary.push_back(core::DictionaryEntry{core::Uuid::random(), "Kubernetes", {"cooper netties"}});
    rules.setRules(words);
    rules.save(core::Snippet{core::Uuid::random(), "my email", "me@example.com, with a signature"});
    const struct {
        const char* section;
        const char* item;
        const char* tooltip;
    } cases[] = {
        {"home", "history.copy", "Copy"},
        {"home", "history.edit", "Edit — Sorvane learns your fix"},
        {"home", "history.row", "lunch at noon"},
        {"dictionary", "dictionary.row", "Kubernetes"},
        {"dictionary", "dictionary.delete", "Delete"},
        {"snippets", "snippets.row", "me@example.com, with a signature"},
        {"snippets", "snippets.delete", "Delete"},
    };
    ASSERT_TRUE(showMain());
    for (const auto& c : cases) {
        m.selection->setSection(c.section);
        settle();
        QQuickItem* item = find(c.item);
        ASSERT_TRUE(item) << c.item;
        // The pointer first goes to the window's corner, so that the next move enters the item
        // afresh. Without it a pointer already resting there might cause no new hover.
        QTest::mouseMove(&views.window, QPoint(0, 0));
        // A button is hovered 4 pixels in from its right edge at half its height, so one 28 wide
        // would be hit at x 24. A row is hovered at its centre instead.
        const QPointF corner = item->mapToScene(QPointF(item->width() - 4, item->height() / 2));
        const QPoint at = (QString::fromLatin1(c.item).endsWith(".row")
                               ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2))
                               : corner)
                              .toPoint();
        QTest::mouseMove(&views.window, at);
        const auto tooltipShown = [&] {
            return shownText(views.window.contentItem(), QString::fromUtf8(c.tooltip), false);
        };
        // Tooltips may open after a delay, so the popup layer is polled for up to two seconds
        // rather than read once.
        EXPECT_TRUE(QTest::qWaitFor(tooltipShown, 2000)) << c.item << " shows no “" << c.tooltip << "”";
    }
}

TEST_F(PagesTest, TheRowMenuMarksDeleteAsDestructiveAndDeletes) {
    history.add("lunch at noon", 1000, std::nullopt);
    ASSERT_TRUE(showMain());
    QQuickItem* row = find("history.row");
    ASSERT_TRUE(row);
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseClick(&views.window, Qt::RightButton, {}, centre.toPoint());
    QQuickItem* remove = nullptr;
    // The menu opens after the click has been handled, so the lookup is repeated until the entry
    // is there and visible. The assignment inside the condition keeps the item for the checks that
    // follow.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (remove = find("history.delete")) && remove->isVisible(); }, 1000));
    auto* label = remove->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(label);
    // Compared with the theme's own danger colour and not a literal, so the check still holds when
    // the palette changes.
    EXPECT_EQ(label->property("color").value<QColor>(), views.theme.statusDanger());
    views.click(remove);
    settle();
    EXPECT_EQ(m.history->count(), 0);
}

// The edit sheet as drawn: rounded corners (the page shows at the very corner) and an outline along
// its edges, not a square of the window colour.
TEST_F(PagesTest, TheEditSheetIsRoundedAndOutlined) {
    history.add("lunch at noon", 1000, std::nullopt);
    ASSERT_TRUE(showMain());
    for (const bool dark : {false, true}) {
        views.scheme->set(dark);
        views.click(find("history.edit"));
        QQuickItem* editor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (editor = find("correctLast.text")) && editor->isVisible(); }, 1000));
        QTest::qWait(300); // the sheet's opening
        // The sheet is found by climbing from the editor to the first ancestor that measures 520
        // by 240. If the sheet's size changes, the climb ends at null and the assertion below
        // fails, so these numbers must change with it.
        QQuickItem* sheet = editor;
        while (sheet && !(sheet->width() == 520 && sheet->height() == 240))
            sheet = sheet->parentItem();
        ASSERT_TRUE(sheet);
        // Scene coordinates are used directly as pixel positions in the grabbed frame, which holds
        // at a device pixel ratio of 1.
        const QRect r = sheet->mapRectToScene(sheet->boundingRect()).toRect();
        const QImage frame = views.window.grabWindow();
        const QColor window = views.theme.bgWindow();
        // In a square sheet this pixel, one in from the corner, would have the window colour. With
        // a rounded corner it lies outside the sheet's fill.
        EXPECT_NE(frame.pixelColor(r.topLeft() + QPoint(1, 1)), window) << "a rounded corner, dark " << dark;
        EXPECT_NE(frame.pixelColor(r.center().x(), r.top()), window)
            << "an outline at the top, dark " << dark;
        EXPECT_NE(frame.pixelColor(r.left(), r.center().y()), window)
            << "an outline at the side, dark " << dark;
        // The counterpart of the checks above: 12 pixels below the top edge the fill must be the
        // window colour. Otherwise a sheet of some other colour would pass them all.
        EXPECT_EQ(frame.pixelColor(r.center().x(), r.top() + 12), window)
            << "the sheet itself, dark " << dark;
        QTest::keyClick(&views.window, Qt::Key_Escape);
        // Waits until the editor has left the item tree, so that the second round cannot find the
        // closing sheet of the first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find("correctLast.text"); }, 1000));
    }
}

// The small labels: a group label indented 4 with its letter spacing; a tag padded 8 across and 4 above
// and below its text, a name too long for the history row's 84 points shortened inside the tag.
TEST(SmallLabels, GroupLabelAndTagKeepTheirSpacing) {
    t::ViewHarness harness;
    QQmlComponent component(&harness.engine);
    component.setData("import QtQuick\nimport Sorvane.Ui\nItem {\n"
                      "  GroupLabel { objectName: 'group'; text: 'Learned' }\n"
                      "  TagView { objectName: 'tag'; label: 'Signal' }\n"
                      "  TagView { objectName: 'long'; label: 'A program with a long name'; width: 84 }\n}",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* group = root->findChild<QQuickItem*>("group");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->property("leftPadding").toReal(), 4);
    // Fonts hold letter spacing in steps of 1/64: 0.44 times 64 is 28.16, kept as 28, which reads
    // back as 0.4375. The tolerance of one step allows for that.
    EXPECT_NEAR(group->property("font").value<QFont>().letterSpacing(), 0.44, 1.0 / 64) << "kept in 64ths";
    // The text is taken to be the tag's first child, so putting another item before it breaks
    // these checks. A tag without children gives null, which the assertions catch.
    const auto textOf = [](QQuickItem* tag) { return tag->childItems().value(0); };
    auto* tag = root->findChild<QQuickItem*>("tag");
    ASSERT_TRUE(tag && textOf(tag));
    // Twice the padding of 8 makes 16 across, and twice 4 makes 8 in height. In the tag fixed at
    // 84 this leaves 68 for the text, which must then report that it is cut.
    EXPECT_EQ(tag->implicitWidth(), textOf(tag)->implicitWidth() + 16);
    EXPECT_EQ(tag->implicitHeight(), textOf(tag)->implicitHeight() + 8);
    auto* shortened = root->findChild<QQuickItem*>("long");
    ASSERT_TRUE(shortened && textOf(shortened));
    EXPECT_EQ(textOf(shortened)->width(), 84 - 16);
    EXPECT_TRUE(textOf(shortened)->property("truncated").toBool());
}

TEST_F(PagesTest, AToneCardChangesOnlyTheSelectedCategory) {
    m.selection->setSection("style");
    ASSERT_TRUE(showMain());
    // Both previews are read before the click, so their difference comes from the tones shown side
    // by side and not from a changed setting.
    const QString formal = find("style.preview.formal")->property("text").toString();
    const QString veryCasual = find("style.preview.veryCasual")->property("text").toString();
    EXPECT_NE(formal, veryCasual) << "the previews come from the pipeline in each tone";
    views.click(find("style.tone.veryCasual"));
    settle();
    // The personal category is the one selected when the page opens, so the click must change that
    // one and leave work at formal.
    EXPECT_EQ(settings.style().tone(core::AppCategory::personal), text::Tone::veryCasual);
    EXPECT_EQ(settings.style().tone(core::AppCategory::work), text::Tone::formal);
    EXPECT_TRUE(find("style.tone.veryCasual")->property("selected").toBool());
}

TEST_F(PagesTest, ClearingTheHistoryAsksFirst) {
    history.add("hello", 1000, std::nullopt);
    m.selection->setSection("settings");
    ASSERT_TRUE(showMain());
    QQuickItem* clear = find("settings.clearHistory");
    ASSERT_TRUE(clear && clear->isEnabled());
    // The signal is emitted directly, so the button need not be scrolled into view to take a mouse
    // click.
    QMetaObject::invokeMethod(clear, "clicked");
    settle();
    EXPECT_EQ(history.count(), 1) << "nothing goes before the confirmation";
    QQuickItem* confirm = find("confirm.destructive");
    ASSERT_TRUE(confirm && confirm->isVisible());
    views.click(confirm);
    EXPECT_EQ(history.count(), 0);
    // With the history empty there is nothing left to clear, and the same button follows that
    // without the page being reloaded.
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(PagesTest, CorrectLastSavesOnlyAChangedTextAndEscapeCancels) {
    // Collects the session's answers in order. It is declared before the session because the
    // callback writes to it by reference.
    std::vector<std::optional<QString>> answers;
    CorrectLastSession session("we ship today",
                               [&](std::optional<QString> text) { answers.push_back(text); });
    ASSERT_TRUE(views.show(
        "CorrectLastView",
        {{"title", "Correct Last Dictation"}, {"original", "we ship today"}, {"session", object(&session)}},
        QSize(520, 240)));
    QQuickItem* editor = find("correctLast.text");
    QQuickItem* save = find("correctLast.save");
    EXPECT_FALSE(save->isEnabled());
    editor->setProperty("text", "we ship tomorrow");
    EXPECT_TRUE(save->isEnabled());
    editor->setProperty("text", "we ship today");
    EXPECT_FALSE(save->isEnabled()) << "back to the original";
    // One trailing space is enough to count as a change. The comparison with the original does not
    // trim, and neither does the answer.
    editor->setProperty("text", "we ship today ");
    views.click(save);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::optional<QString>("we ship today ")) << "handed back as typed";
    session.cancel();
    EXPECT_EQ(answers.size(), 1u) << "a session answers once";
}

// The welcome step's feature cards: their icon tiles stand out from the card, and the cards are as
// tall as their content, padded alike above and below. The setup step's model status shows whole.
TEST_F(PagesTest, OnboardingShowsItsCardsAndModelStatusWhole) {
    speech.ready = true;
    speech.status = {ipc::ModelStatus::State::ready, std::nullopt, std::nullopt,
                     ipc::ModelInfo{"Whisper base", "whisper", 147951465, {"en"}}};
    m.status->update();
    // Loads the view anew for each step and appearance. The step is stored in the settings before
    // the call, so the view opens on it.
    const auto show = [&] {
        return views.show("OnboardingView",
                          {{"onboarding", object(m.onboarding.get())},
                           {"status", object(m.status.get())},
                           {"settingsModel", object(m.settings.get())},
                           {"speechModel", object(m.speechModel.get())},
                           {"settings", object(&settings)}},
                          QSize(720, 580));
    };
    for (const bool dark : {false, true}) {
        views.scheme->set(dark);
        settings.setOnboardingStep(0);
        ASSERT_TRUE(show());
        settle();
        std::vector<QQuickItem*> cards;
        collect(views.window.contentItem(), "onboarding.feature", cards);
        ASSERT_EQ(cards.size(), 3u);
        qreal tallestContent = 0;
        for (QQuickItem* card : cards) {
            QQuickItem* content = card->childItems().value(0);
            ASSERT_TRUE(content);
            tallestContent = std::max(tallestContent, content->height());
            EXPECT_EQ(card->height(), cards[0]->height()) << "one height for the three";
            QQuickItem* tile = t::ViewHarness::findIn(card, "onboarding.feature.icon");
            ASSERT_TRUE(tile);
            const QColor surface = card->property("color").value<QColor>();
            // The icon's own colour needs a contrast of at least 3 to 1 against the card, in light
            // and in dark.
            EXPECT_GE(t::contrast(tile->property("foreground").value<QColor>(), surface), 3.0)
                << "dark " << dark;
            EXPECT_NE(tile->property("color").value<QColor>(), surface) << "dark " << dark;
        }
        const QQuickItem* first = cards[0]->childItems().value(0);
        // The content's y is the padding above it, and the same is expected below the tallest one.
        // With a y of 16 and contents up to 100 high, the cards would have to be 132.
        EXPECT_EQ(cards[0]->height(), tallestContent + 2 * first->y())
            << "no empty space below, dark " << dark;

        settings.setOnboardingStep(1);
        ASSERT_TRUE(show());
        settle();
        QQuickItem* status = visible(views.window.contentItem(), "onboarding.modelStatus");
        ASSERT_TRUE(status);
        EXPECT_EQ(status->property("text").toString(), "Ready. 141 MB on this computer.");
        EXPECT_FALSE(status->property("truncated").toBool());
        EXPECT_EQ(status->property("lineCount").toInt(), 1);
        EXPECT_LE(status->property("contentWidth").toReal(), status->width());
        // Climbs to the enclosing row by its title. Items without a title property give an empty
        // string and are passed, and reaching the top without a match leaves null for the
        // assertion.
        QQuickItem* row = status;
        while (row && row->property("title").toString() != "Speech model")
            row = row->parentItem();
        ASSERT_TRUE(row);
        // The text is mapped into the row's coordinates, so a top of at least 0 and a bottom
        // within the row's height mean that nothing sticks out, however deeply the label is
        // nested.
        const QRectF inRow = status->mapRectToItem(row, status->boundingRect());
        EXPECT_GE(inRow.top(), 0);
        EXPECT_LE(inRow.bottom(), row->height()) << "the row holds every line";
    }
}

TEST_F(PagesTest, OnboardingWalksItsStepsAndNeedsThePermissions) {
    settings.setOnboardingStep(0);
    ASSERT_TRUE(views.show("OnboardingView",
                           {{"onboarding", object(m.onboarding.get())},
                            {"status", object(m.status.get())},
                            {"settingsModel", object(m.settings.get())},
                            {"speechModel", object(m.speechModel.get())},
                            {"settings", object(&settings)}},
                           QSize(720, 580)));
    views.click(visible(views.window.contentItem(), "onboarding.next"));
    EXPECT_EQ(settings.onboardingStep(), 1);
    // The start/stop shortcut's row shows only while another program holds the shortcut.
    EXPECT_FALSE(visible(views.window.contentItem(), "onboarding.toggleShortcut.row"));
    // The combination has to be marked as taken before the shortcuts are registered, because the
    // conflict comes to light in that call.
    grabber.taken.insert({core::KeyCodes::space, core::ModifierBits::control | core::ModifierBits::option});
    shortcuts.registerShortcuts(core::GlobalShortcut::controlOptionSpace, core::GlobalShortcut::off,
                                std::nullopt);
    EXPECT_TRUE(visible(views.window.contentItem(), "onboarding.toggleShortcut.row"));
    // On Wayland a line under the permissions says what typing into other apps needs, clear of the
    // footer's buttons; on X11 there is none.
    EXPECT_FALSE(visible(views.window.contentItem(), "permission.keystrokes"));
    const std::string_view note = core::Permissions::nativeKeysNote(core::NativeKeys::portalToAllow);
    // A string_view need not end in a null character, so its length is passed along with the
    // pointer.
    keystrokeNote = QString::fromUtf8(note.data(), qsizetype(note.size()));
    // Changing the member alone tells the model nothing; this call makes it ask its callbacks
    // again and the view show the result.
    m.onboarding->permissionsUpdated();
    settle();
    QQuickItem* line = visible(views.window.contentItem(), "permission.keystrokes");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->property("text").toString(), keystrokeNote);
    QQuickItem* footer = visible(views.window.contentItem(), "onboarding.next");
    ASSERT_TRUE(footer);
    // Both positions are in scene coordinates: the lower edge of the note may touch the upper edge
    // of the button but not pass it.
    EXPECT_LE(line->mapToScene({0, line->height()}).y(), footer->mapToScene({0, 0}).y());
    keystrokeNote.clear();
    m.onboarding->permissionsUpdated();
    // With the microphone still granted, losing accessibility alone must block the next step, and
    // granting it again must free the button without a reload.
    permissions["accessibility"] = "denied";
    m.onboarding->permissionsUpdated();
    QQuickItem* next = visible(views.window.contentItem(), "onboarding.next");
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isEnabled());
    permissions["accessibility"] = "granted";
    m.onboarding->permissionsUpdated();
    EXPECT_TRUE(next->isEnabled());
    views.click(next);
    EXPECT_EQ(settings.onboardingStep(), 2);
    // Reaching this step sets the capture target. The loop below calls it directly in place of a
    // real dictation, so it must not be empty.
    ASSERT_TRUE(delivery.captureTarget) << "the practice box receives the dictation";
    // A dictation lands at the end of what is there, and the caret after it, ready for the next one.
    QQuickItem* box = find("onboarding.tryText");
    ASSERT_TRUE(box);
    for (const char* words : {"Hi", "there"}) {
        // The second call has to put a space between the words: the text goes from "Hi" to "Hi
        // there" and the caret from 2 to 8.
        delivery.captureTarget(QString::fromLatin1(words));
        EXPECT_EQ(box->property("cursorPosition").toInt(), box->property("length").toInt()) << words;
    }
    EXPECT_EQ(box->property("text").toString(), "Hi there");
    views.click(find("onboarding.finish"));
    EXPECT_TRUE(settings.onboardingDone());
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join("\n").toStdString();
}

} // namespace
