/*
 * Runs the application and its interface over scratch folders, fills them with sample data and
 * saves pictures of the windows in light and dark. For most pictures an action or setting changes
 * what is shown, `grab` lets the event loop run, and `savePng` writes the image. Both passes drive
 * the same model and interface, so windows are closed and sizes put back before later steps. The
 * speech worker is started only between the passes, because the second pass shows what changes
 * once its model is loaded. A failed picture makes the result false, but the remaining ones are
 * still attempted.
 */
#include "Windows.h"

#include "Scenes.h"
#include "Screenshots.h"
#include "app/AppFacts.h"
#include "app/Backends.h"
#include "app/shell/Application.h"
#include "ui/Interface.h"
#include "ui/models/MainSelection.h"
#include "ui/tray/TrayMenu.h"

#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdio>

namespace sorvane::gallery {

namespace {

// The desktop's backends, with the settings and data in scratch folders.
app::Application::Platform scratchPlatform(const std::filesystem::path& root) {
    // The configuration folder goes in with the call and the data folder is replaced afterwards,
    // so both lie under `root` and the user's own settings and dictations stay out of the
    // pictures.
    app::Application::Platform p = app::Backends::application(root / "config", "/usr/bin/sorvane");
    p.dataDir = root / "data";
    // Every variable reads as unset through this hook, so the environment of the shell that starts
    // the gallery cannot alter what it shows.
    p.environment = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    return p;
}

// What a user of a few days has: dictations, words, snippets and a learned correction.
void fill(app::Application& model) {
    auto& history = model.history();
    history.add("Let's move the design review to Thursday at 3pm and invite the whole team", 5200, "Slack");
    history.add("Thanks for the quick turnaround, the numbers look right to me", 3900, "Thunderbird");
    history.add("remind me to call the dentist tomorrow morning", 2400, std::nullopt);
    history.add("The deployment to the Kubernetes cluster finished without errors", 4100, "Terminal");
    history.add("Hey, are you free for lunch tomorrow? Let's do 12 if that works for you.", 3600, "Signal");
    core::TextRules rules;
    core::DictionaryEntry kubernetes;
    kubernetes.word = "Kubernetes";
    kubernetes.soundsLike = {"cooper netties", "cuber nettis"};
    core::DictionaryEntry sorvane;
    sorvane.word = "Sorvane";
    rules.dictionary = {kubernetes, sorvane};
    rules.snippets = {{core::Uuid::random(), "my email", "ada@example.com"},
                      {core::Uuid::random(), "my address", "Ada Lovelace\n12 Analytical Row\nLondon"}};
    // The rules are set before they are persisted, since persisting takes no argument and works on
    // what the model holds by then. The learned corrections below follow the same order.
    model.rules().setRules(rules);
    model.rules().persist();
    core::LearnedCorrections learned;
    core::LearnedCorrections::Entry entry;
    entry.heard = "sore vane";
    entry.written = "Sorvane";
    learned.entries.push_back(entry);
    model.learned().setLearned(learned);
    model.learned().persist();
}

// Searches depth first, testing an item before its children, and returns the first match or null.
// When several rows share an object name, the one earliest in child order wins. `item` itself must
// not be null.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// A missing window is reported and counts as a failure instead of stopping the run. The wait gives
// a page change, a resize or an opening sheet time to be drawn before the window is read back.
bool grab(QQuickWindow* window, const QString& folder, const QString& name) {
    if (!window) {
        std::fprintf(stderr, "sorvane-gallery: no window for %s\n", qPrintable(name));
        return false;
    }
    settle(600);
    return savePng(window->grabWindow(), folder, name);
}

} // namespace

bool windowScreenshots(const QString& folder) {
    // Declared first so that it is destroyed last: the folder is deleted only after the interface
    // and the model that use it are gone. The interface in turn goes before the model it refers
    // to.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return false;
    app::Application model(scratchPlatform(scratch.path().toStdString()));
    ui::Interface interface(model, app::Backends::colorScheme(), app::Backends::windowHints());
    app::Actions& actions = model.actions();
    fill(model);
    bool ok = true;
    using app::AppWindow;
    // The appearance is changed in the settings of the running application, and its raw value ends
    // each file name, so the two rounds do not overwrite each other.
    for (const core::Appearance appearance : {core::Appearance::light, core::Appearance::dark}) {
        model.settings().setAppearance(appearance);
        const QString name = QString::fromLatin1(core::Appearances::rawValue(appearance).data());
        for (const auto section :
             {app::MainSection::home, app::MainSection::dictionary, app::MainSection::snippets,
              app::MainSection::style, app::MainSection::settings, app::MainSection::about}) {
            actions.showMain(section);
            ok &= grab(interface.window(AppWindow::main), folder,
                       QStringLiteral("main-%1-%2").arg(ui::MainSelection::rawValue(section), name));
        }
        // The whole settings page, in a window tall enough for it.
        QQuickWindow* main = interface.window(AppWindow::main);
        actions.showMain(app::MainSection::settings);
        // The same window serves the later pictures, so its height goes to 2000 for this one and
        // back to 720 right after it.
        main->resize(1040, 2000);
        ok &= grab(main, folder, QStringLiteral("main-settings-full-%1").arg(name));
        main->resize(1040, 720);
        // The sheet that edits a dictation, opened from the newest row of the home page.
        actions.showMain(app::MainSection::home);
        // The page needs a turn of the event loop after the switch before its items can be looked
        // up by name.
        settle(300);
        // Invoking `clicked` by name runs the item's handlers without a real pointer event, so no
        // screen position is needed. If the item is not found, the click is skipped and the page
        // is pictured as it stands.
        if (QQuickItem* edit = findItem(main->contentItem(), QStringLiteral("history.edit")))
            QMetaObject::invokeMethod(edit, "clicked");
        ok &= grab(main, folder, QStringLiteral("main-home-edit-%1").arg(name));
        // Cancelled before moving on, so that the edit sheet does not stay over the About page.
        if (QQuickItem* cancel = findItem(main->contentItem(), QStringLiteral("correctLast.cancel")))
            QMetaObject::invokeMethod(cancel, "clicked");
        // The acknowledgements sheet, opened from the About page.
        actions.showMain(app::MainSection::about);
        settle(300);
        if (QQuickItem* show = findItem(main->contentItem(), QStringLiteral("about.acknowledgements")))
            QMetaObject::invokeMethod(show, "clicked");
        ok &= grab(main, folder, QStringLiteral("acknowledgements-%1").arg(name));
        actions.closeWindows();

        // The step is stored before the window is shown, and the files are numbered from it:
        // onboarding-0, onboarding-1 and onboarding-2.
        for (int step = 0; step < 3; ++step) {
            model.settings().setOnboardingStep(step);
            actions.showOnboarding();
            ok &= grab(interface.window(AppWindow::onboarding), folder,
                       QStringLiteral("onboarding-%1-%2").arg(step).arg(name));
        }
        interface.close(AppWindow::onboarding);
        actions.correctLast();
        ok &= grab(interface.window(AppWindow::correctLast), folder,
                   QStringLiteral("correct-last-%1").arg(name));
        interface.close(AppWindow::correctLast);

        QMenu& menu = interface.trayMenu().menu();
        // `popup` returns at once, where `exec` would block until the menu closed and the picture
        // could not be taken. The menu is a widget and not a Quick window, so it is grabbed
        // directly and not through `grab`.
        menu.popup(QPoint(40, 40));
        settle(400);
        ok &= savePng(menu.grab().toImage(), folder, QStringLiteral("tray-menu-%1").arg(name));
        menu.hide();
    }
    // The model's rows once the speech worker has loaded its model.
    model.asr().start();
    // Checks readiness every 200 ms for at most 30000 ms, which is 150 rounds. Waiting through
    // `settle` keeps the event loop running meanwhile. When the time runs out the pictures are
    // taken anyway, and the result is not changed by it.
    for (int waited = 0; !model.asr().isReady() && waited < 30000; waited += 200)
        settle(200);
    for (const core::Appearance appearance : {core::Appearance::light, core::Appearance::dark}) {
        model.settings().setAppearance(appearance);
        const QString name = QString::fromLatin1(core::Appearances::rawValue(appearance).data());
        // The earlier loop left the step at 2, so it is set back to 1 here. Only this step and the
        // settings page are pictured again, under names with "ready" that keep the first set.
        model.settings().setOnboardingStep(1);
        actions.showOnboarding();
        ok &= grab(interface.window(AppWindow::onboarding), folder,
                   QStringLiteral("onboarding-1-ready-%1").arg(name));
        interface.close(AppWindow::onboarding);
        actions.showMain(app::MainSection::settings);
        QQuickWindow* main = interface.window(AppWindow::main);
        main->resize(1040, 2000);
        ok &= grab(main, folder, QStringLiteral("main-settings-ready-%1").arg(name));
        main->resize(1040, 720);
        actions.closeWindows();
    }
    model.settings().setAppearance(core::Appearance::system);
    return ok;
}

} // namespace sorvane::gallery
