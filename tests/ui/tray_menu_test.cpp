// The tray menu over the real settings, history, dictation controller and update controller: its texts,
// shortcut labels and enabled states, the recent transcripts and their copying, the microphone choice,
// and its actions reaching the controller and the windows. And the pill's binding to the controller.
#include "app_fixture.h"
#include "support/DictationStates.h"
#include "ui/pill/PillBinding.h"
#include "ui/tray/MenuLook.h"
#include "ui/tray/TrayMenu.h"
#include "view_harness.h"

#include <QMenu>
#include <QSignalSpy>

using namespace sorvane;
using State = sorvane::core::DictationState;
using Case = State::Case;
using Outcome = sorvane::core::InsertionOutcome::Case;
namespace states = sorvane::testing::states;
using namespace sorvane::ui;
namespace t = sorvane::testing;

namespace {

// Drives a tray menu and a pill binding built over the fixture's stores and controllers, and
// checks both directions: state flowing into texts, enabled states and pill state, and triggered
// items or buttons flowing back to the controller, the clipboard, the settings and the windows.
// Menu tests prepare the settings and flags first, then call make(), and look items up by object
// name through item(). Dictation runs through the event loop, so tests wait for a state before
// checking what depends on it. The drawing test compares pixels of the grabbed menu with the
// theme's colours, and the pill tests use a binding without a menu.
class TrayMenuTest : public t::AppFixture {
protected:
    t::ViewHarness views;
    bool attention = false;
    bool accessibility = true;
    int quits = 0;
    std::vector<QUrl> opened;
    std::unique_ptr<TrayMenu> tray;

    // Kept out of the fixture's set-up so that a test can change settings and flags before the
    // menu first reads them. The two lambdas read the fields when called, so a later change to
    // attention or accessibility is seen at the next refresh. Quit is replaced by a counter, which
    // keeps the test process running.
    TrayMenu& make() {
        actions.setQuit([this] { ++quits; });
        tray = std::make_unique<TrayMenu>(
            TrayMenu::Inputs{settings, speech, dictation, delivery, history, updates, audio, clipboard,
                             [this] { return attention; }, [this] { return accessibility; }, views.theme},
            actions,
            TrayMenu::Links{[this](const QUrl& url) { opened.push_back(url); },
                            [] { return QUrl("mailto:feedback@sorvane.app"); }});
        return *tray;
    }
    // Counts how often the window was asked for, since the fixture records one entry per request.
    int shown(app::AppWindow window) const {
        return int(std::count(windows.shown.begin(), windows.shown.end(), window));
    }
    // A wrong name throws with that name in the message, so the test fails there instead of
    // dereferencing null.
    QAction& item(const char* name) {
        QAction* a = tray->action(name);
        if (!a) throw std::runtime_error(std::string("no menu item ") + name);
        return *a;
    }
};

TEST_F(TrayMenuTest, ItemsTextsAndEnabledStatesWhenReady) {
    settings.setToggleShortcut(core::GlobalShortcut::controlOptionSpace);
    settings.setPasteShortcut(core::GlobalShortcut::off);
    make();
    EXPECT_EQ(item("menu.open").text(), "Open Sorvane");
    EXPECT_EQ(item("menu.status").text(), "Ready — hold right Ctrl to talk");
    EXPECT_FALSE(item("menu.finishSetup").isVisible());
    // In a QMenu the part after the tab is drawn in the shortcut column; an item without a
    // shortcut must therefore have no tab, as pasteLast below shows.
    EXPECT_EQ(item("menu.dictate").text(), "Start Dictation\tCtrl+Alt+Space");
    EXPECT_TRUE(item("menu.dictate").isEnabled());
    EXPECT_EQ(item("menu.pasteLast").text(), "Paste Last Transcript") << "no label for an off shortcut";
    EXPECT_FALSE(item("menu.pasteLast").isEnabled()) << "nothing to paste yet";
    EXPECT_TRUE(item("menu.recent.empty").isVisible());
    EXPECT_EQ(item("menu.recent.empty").text(), "No dictations yet");
    EXPECT_FALSE(item("menu.recent.0").isVisible());
    EXPECT_EQ(item("menu.settings").text(), "Settings…\tCtrl+,");
    EXPECT_EQ(item("menu.quit").text(), "Quit Sorvane\tCtrl+Q");
    EXPECT_FALSE(item("menu.update").text().isEmpty());

    // The order of the Part: open, status, setup, …, quit.
    QStringList order;
    // Separators and other unnamed actions are skipped. Hidden items still count, so
    // menu.finishSetup is in the list although it was checked to be invisible above.
    for (QAction* a : tray->menu().actions())
        if (!a->objectName().isEmpty()) order << a->objectName();
    EXPECT_EQ(order, (QStringList{"menu.open", "menu.status", "menu.finishSetup", "menu.dictate",
                                  "menu.pasteLast", "menu.recent", "menu.recent.empty", "menu.recent.0",
                                  "menu.recent.1", "menu.recent.2", "menu.microphone", "menu.settings",
                                  "menu.update", "menu.feedback", "menu.quit"}));
}

TEST_F(TrayMenuTest, ASystemInstallationOffersNoUpdateCheckAndSaysWhy) {
    make();
    EXPECT_TRUE(item("menu.update").isEnabled());
    // Declared before the menu that is given it, so it is destroyed after that menu.
    const auto system = systemInstallationUpdates();
    TrayMenu menu(TrayMenu::Inputs{settings, speech, dictation, delivery, history, *system, audio, clipboard,
                                   [] { return false; }, [] { return true; }, views.theme},
                  actions, TrayMenu::Links{[](const QUrl&) {}, [] { return QUrl(); }});
    QAction* update = menu.action("menu.update");
    ASSERT_TRUE(update);
    EXPECT_FALSE(update->isEnabled());
    EXPECT_EQ(update->toolTip(), t::SystemInstallationUpdater::reason);
}

TEST_F(TrayMenuTest, NotReadyAttentionAndModelStatus) {
    speech.ready = false;
    // A fraction of 0.424 is shown as 42%, once nothing more urgent takes the status line.
    speech.status = {ipc::ModelStatus::State::downloading, 0.424, std::nullopt};
    attention = true;
    accessibility = false;
    make();
    EXPECT_FALSE(item("menu.dictate").isEnabled());
    // Missing permission and running download both hold here; the permission text wins.
    EXPECT_EQ(item("menu.status").text(), "Needs Accessibility permission");
    EXPECT_TRUE(item("menu.finishSetup").isVisible());
    accessibility = true;
    // Changing a plain field announces nothing, so the menu has to be told to read it again.
    tray->refresh();
    EXPECT_EQ(item("menu.status").text(), "Downloading model… 42%");
    item("menu.finishSetup").trigger();
    EXPECT_EQ(shown(app::AppWindow::onboarding), 1);
}

TEST_F(TrayMenuTest, RecentTranscriptsNewestFirstAndCopiedOnClick) {
    make();
    // Four texts for three places: the oldest, "first one", drops off the menu.
    for (const char* text :
         {"first one", "the second dictation has more than five words in it", "third", "fourth"})
        history.add(text, 1000, std::nullopt);
    EXPECT_FALSE(item("menu.recent.empty").isVisible());
    EXPECT_EQ(item("menu.recent.0").text(), "“fourth”   now");
    EXPECT_EQ(item("menu.recent.1").text(), "“third”   now");
    // Longer texts are cut after five words, here "the second dictation has more". The click below
    // still copies the full text, so the label must not be the source of the copy.
    EXPECT_EQ(item("menu.recent.2").text(), "“the second dictation has more…”   now");
    EXPECT_TRUE(item("menu.pasteLast").isEnabled());
    item("menu.recent.2").trigger();
    EXPECT_EQ(clipboard.text(), "the second dictation has more than five words in it");
    EXPECT_FALSE(clipboard.transient()) << "the user's copy stays in the clipboard history";
}

TEST_F(TrayMenuTest, MicrophoneChoiceBoundToTheSetting) {
    make();
    tray->refreshMicrophones();
    const auto mics = tray->microphones().actions();
    // Entry 0 is the system default with the current device's name in brackets; the devices follow
    // it.
    ASSERT_EQ(mics.size(), 3);
    EXPECT_EQ(mics[0]->text(), "System Default (USB Microphone)");
    EXPECT_TRUE(mics[0]->isChecked());
    EXPECT_EQ(mics[2]->text(), "Desk Microphone");
    mics[2]->trigger();
    EXPECT_EQ(settings.inputDeviceUID(), std::optional<std::string>("desk_mic"));
    // Fetches the actions anew, so the test doesn't rely on the earlier pointers outliving the
    // choice made above.
    tray->microphones().actions()[0]->trigger();
    EXPECT_EQ(settings.inputDeviceUID(), std::nullopt) << "System Default stands for no device";

    world.defaultName.clear();
    tray->refreshMicrophones();
    EXPECT_EQ(tray->microphones().actions()[0]->text(), "System Default (none)");
}

TEST_F(TrayMenuTest, ActionsReachTheControllerAndTheWindows) {
    make();
    item("menu.dictate").trigger();
    // Starting is not immediate, so the label is checked after the controller has reached
    // listening.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return dictation.state().which == core::DictationState::Case::listening; }));
    EXPECT_EQ(item("menu.dictate").text(), "Stop Dictation\tCtrl+Alt+Space");
    // The same item now stops the dictation. Waiting for the insertion also ensures that there is
    // a transcript for pasteLast to offer.
    item("menu.dictate").trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !inserter.inserted.empty(); }));
    EXPECT_TRUE(item("menu.pasteLast").isEnabled());
    QSignalSpy pasteLast(&delivery, &app::TranscriptDelivery::pasteLastRequested);
    item("menu.pasteLast").trigger();
    EXPECT_EQ(pasteLast.size(), 1);

    item("menu.open").trigger();
    item("menu.settings").trigger();
    // Home and settings are sections of one window, which is why two items give two requests for
    // main.
    EXPECT_EQ(windows.sections, (std::vector{app::MainSection::home, app::MainSection::settings}));
    EXPECT_EQ(shown(app::AppWindow::main), 2);
    item("menu.feedback").trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), "mailto");
    item("menu.quit").trigger();
    EXPECT_EQ(quits, 1);
}

// A second launch shows the main window only when no window shows; otherwise it raises what shows.
TEST_F(TrayMenuTest, ASecondLaunchRaisesTheWindowThatShows) {
    using app::AppWindow;
    // Reopening belongs to the actions and needs no menu, so make() isn't called.
    actions.reopen();
    EXPECT_EQ(windows.shown, std::vector{AppWindow::main});
    // Closing main and clearing the record leaves onboarding as the one visible window, so the
    // next entry can come only from the second reopen.
    windows.close(AppWindow::main);
    windows.shown.clear();
    windows.visible = {AppWindow::onboarding};
    actions.reopen();
    EXPECT_EQ(windows.shown, std::vector{AppWindow::onboarding}) << "onboarding raised, no main window";
}

// The menu as drawn: the window colour inside a rounded outline, a disabled item in the tertiary text
// colour and not etched (an etched item repeats its text in a light colour beside it), in both
// appearances; cut to its rounded shape where no compositor blends translucent corners.
TEST_F(TrayMenuTest, TheMenuIsDrawnInTheInterfacesStyle) {
    attention = true; // the status line: a disabled item with text
    accessibility = false;
    make();
    // No blending in this test, so the menu has to be cut by a mask, which the corner check at the
    // end reads.
    bool compositing = false;
    MenuLook look(tray->menu(), views.theme, [&] { return compositing; });
    QMenu& menu = tray->menu();
    for (const Theme::Appearance appearance : {Theme::Light, Theme::Dark}) {
        // Set before the popup, so the menu is shown and grabbed in this appearance.
        views.theme.setAppearance(appearance);
        const char* name = appearance == Theme::Dark ? "dark" : "light";
        menu.popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        const QImage image = menu.grab().toImage();
        const QRect status = menu.actionGeometry(&item("menu.status"));
        const QColor window = views.theme.bgWindow(), tertiary = views.theme.textTertiary();
        // Four pixels in from the right edge lies past the text, so this is plain background.
        EXPECT_EQ(image.pixelColor(status.right() - 4, status.center().y()), window) << name;
        // Every pixel of the disabled line lies between the window colour and its text colour.
        const auto lightness = [](const QColor& c) { return c.lightness(); };
        // Which of the two colours is lighter depends on the appearance, so they are sorted first.
        // The margin of 2 below allows for rounding where soft text edges are blended.
        const int low = std::min(lightness(window), lightness(tertiary));
        const int high = std::max(lightness(window), lightness(tertiary));
        int text = 0, outside = 0;
        for (int y = status.top(); y <= status.bottom(); ++y)
            for (int x = status.left(); x <= status.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                outside += lightness(pixel) < low - 2 || lightness(pixel) > high + 2;
                text += pixel != window;
            }
        EXPECT_GT(text, 50) << name << ": the status line is drawn";
        EXPECT_EQ(outside, 0) << name << ": pixels of another colour than the text's and the window's";
        // Rounded: the window's corner is cut away, its middle kept.
        EXPECT_FALSE(menu.mask().contains(QPoint(0, 0))) << name;
        EXPECT_TRUE(menu.mask().contains(QPoint(menu.width() / 2, menu.height() / 2))) << name;
        // Hidden again so that the next round opens the popup afresh in the other appearance.
        menu.hide();
    }
}

class PillBindingTest : public t::AppFixture {};

TEST_F(PillBindingTest, TheModelFollowsTheControllerAndItsButtonsReachIt) {
    PillModel model;
    // The binding is declared after the model it feeds, so it goes first when the test ends.
    PillBinding binding(dictation, settings, actions, model, nullptr);
    EXPECT_EQ(model.state().which, Case::idle);
    model.startDictation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().which == Case::listening; }));
    // The listening state carries its start time; a zero here would mean that the time was lost on
    // the way to the model.
    EXPECT_GT(model.state().since.sinceReferenceDate, 0);
    model.stopAndInsert();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().which == Case::done; }));
    EXPECT_EQ(model.text(), "Inserted");
}

TEST_F(PillBindingTest, UndoForgetsTheCorrectionTheControllerAnnounced) {
    PillModel model;
    PillBinding binding(dictation, settings, actions, model, nullptr);
    // The correction is made against a history entry, so the misheard text has to be recorded
    // first.
    history.add("we ship cooper netties", 1000, std::nullopt);
    delivery.corrected(history.entries()[0], "we ship Kubernetes");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().which == Case::learned; }));
    ASSERT_EQ(learned.learned().entries.size(), 1u);
    // No waiting after this call: the stored entry and the pill's state must both have changed
    // when it returns.
    model.undoLearned();
    EXPECT_TRUE(learned.learned().entries.empty());
    EXPECT_EQ(model.state().which, Case::idle) << "the pill returns to idle at once";
}

} // namespace
