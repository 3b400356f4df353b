/*
 * Builds the application's interface around one QML engine and one theme, and connects the
 * application's services to it by signals. The constructor makes the view models, then the pill,
 * the tray icon and its menu, and last registers itself with the actions, which then call in
 * through the window methods. The main and onboarding windows are made on first use and kept in
 * windows_ when closed; the correct-last window is made anew for each request. A window's
 * visibleChanged signal leads to windowVisibilityChanged(), which reads windows_, so a window must
 * be in that map before it is shown.
 */
#include "ui/Interface.h"

#include "app/AppFacts.h"
#include "core/about/FeedbackMail.h"
#include "platform/Log.h"
#include "platform/desktop/MachineFacts.h"
#include "ui/UiEngine.h"
#include "ui/WindowFrame.h"
#include "ui/models/CorrectLastSession.h"
#include "ui/models/ShortcutRecorder.h"
#include "ui/models/ViewModels.h"
#include "ui/pill/PillBinding.h"
#include "ui/pill/PillController.h"
#include "ui/pill/PillModel.h"
#include "ui/theme/Theme.h"
#include "ui/tray/MenuLook.h"
#include "ui/tray/TrayIcon.h"
#include "ui/tray/TrayMenu.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QQmlEngine>
#include <nlohmann/json.hpp>

namespace sorvane::ui {

namespace {

// The user-defaults key of the main window's kept frame.
constexpr const char* mainFrameKey = "windowFrameSorvaneMain";

// The kinds windowVisibilityChanged() looks at; a kind left out here would not count towards the
// task-bar presence.
constexpr app::AppWindow allWindows[] = {app::AppWindow::main, app::AppWindow::onboarding,
                                         app::AppWindow::correctLast};

// A value other than light or dark follows the system.
Theme::Appearance themeAppearance(core::Appearance appearance) {
    switch (appearance) {
    case core::Appearance::light:
        return Theme::Light;
    case core::Appearance::dark:
        return Theme::Dark;
    default:
        return Theme::System;
    }
}

void openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

// The "Send Feedback" link for this application on this machine.
QUrl feedbackUrl() {
    // The version and build number go in under the bundle-style key names; info is passed by
    // address, so it stays in scope until the link is built.
    const nlohmann::json info{{"CFBundleShortVersionString", app::appVersion()},
                              {"CFBundleVersion", app::buildNumber()}};
    const auto facts = core::FeedbackMail::SystemInfo::from(&info, platform::MachineFacts::osPrettyName(),
                                                            platform::MachineFacts::productName());
    return QUrl(QString::fromStdString(core::FeedbackMail::url(facts)));
}

} // namespace

// The members are initialised in the order the header declares them, and destroyed in reverse: the
// models go before the engine, and the engine before the theme it was given.
Interface::Interface(app::Application& app, std::unique_ptr<platform::ColorSchemeSource> colorScheme,
                     std::unique_ptr<platform::WindowHints> windowHints, QObject* parent)
    : QObject(parent), app_(app), windowHints_(std::move(windowHints)),
      theme_(std::make_unique<Theme>(std::move(colorScheme))), engine_(std::make_unique<QQmlEngine>()),
      recorder_(std::make_unique<ShortcutRecorder>(app.settings(), app.shortcuts(), [this] { beep(); })),
      models_(std::make_unique<ViewModels>()) {
    // The engine must know the module's types and the theme before the pill controller or a window
    // asks it for a view.
    installUi(*engine_, *theme_);
    applyAppearance();
    connect(&app_.settings(), &app::AppSettings::appearanceChanged, this, &Interface::applyAppearance);

    app::Actions& actions = app_.actions();
    const bool offline = app::currentEdition() == core::Edition::offline;
    auto& m = *models_;
    m.selection = std::make_unique<MainSelection>();
    m.status = std::make_unique<StatusFacts>(app_.asr(), app_.dictation(), app_.settings());
    // The three signals share one type, which lets a single loop connect them to the same update.
    for (auto signal : {&app::ASRService::modelStatusChanged, &app::ASRService::restartingChanged,
                        &app::ASRService::isReadyChanged})
        connect(&app_.asr(), signal, m.status.get(), &StatusFacts::update);
    // A correction made in the history page is handed on to the delivery, together with the entry
    // it belongs to.
    m.history = std::make_unique<HistoryModel>(app_.history(), app_.clipboard(),
                                               [this](const core::HistoryEntry& entry, const QString& text) {
                                                   app_.delivery().corrected(entry, text);
                                               });
    m.rules = std::make_unique<RulesModel>(app_.rules(), app_.learned());
    m.style = std::make_unique<StyleModel>(app_.settings(), app_.language());
    m.settings = std::make_unique<SettingsModel>(SettingsModel::Inputs{
        app_.settings(), app_.shortcuts(), app_.history(), app_.audio(), *recorder_, &app_.asr(),
        QStringLiteral("Sorvane %1 (%2)")
            .arg(QString::fromStdString(app::appVersion()), QString::fromStdString(app::buildNumber())),
        offline, openUrl, [&actions] { actions.resetOnboarding(); }});
    // The lambdas below capture this reference, and actions, by reference. Both name objects
    // reached through the application, not locals, so they stay usable after the constructor
    // returns for as long as the application lives.
    app::PermissionMonitor& permissions = app_.permissions();
    m.onboarding = std::make_unique<OnboardingModel>(OnboardingModel::Inputs{
        app_.settings(), app_.dictation(), app_.delivery(), app_.history(), &app_.permissionRequests(),
        [&permissions] { return permissions.permissionMap(); }, [&permissions] { permissions.refresh(); },
        [this, &actions] {
            close(app::AppWindow::onboarding);
            actions.showMain(app::MainSection::home);
        },
        offline,
        [this] {
            // A string_view need not end in a zero byte, so its length is passed along.
            const std::string_view note = core::Permissions::nativeKeysNote(app_.keys().nativeKeys());
            return QString::fromUtf8(note.data(), qsizetype(note.size()));
        }});
    connect(&permissions, &app::PermissionMonitor::permissionsChanged, m.onboarding.get(),
            &OnboardingModel::permissionsUpdated);
    m.about = std::make_unique<AboutModel>(app_.updates());
    m.speechModel = std::make_unique<ModelFacts>(app_.asr(), &app_.asr(), app_.settings());
    // The practice field takes the dictation only while onboarding's window shows.
    app_.delivery().isCaptureTargetVisible = [this] { return isVisible(app::AppWindow::onboarding); };

    // The pill.
    pillModel_ = std::make_unique<PillModel>();
    // The binding below takes both the pill's model and its controller, so it is made last of the
    // three.
    pillWindow_ = std::make_unique<PillController>(*pillModel_, *engine_, *windowHints_);
    pillBinding_ = std::make_unique<PillBinding>(app_.dictation(), app_.settings(), actions, *pillModel_,
                                                 pillWindow_.get());

    // The tray icon and its menu.
    trayLook_ = std::make_unique<TrayIconLook>(*theme_);
    trayMenu_ = std::make_unique<TrayMenu>(
        TrayMenu::Inputs{app_.settings(), app_.asr(), app_.dictation(), app_.delivery(), app_.history(),
                         app_.updates(), app_.audio(), app_.clipboard(),
                         [&permissions] { return permissions.needsAttention(); },
                         [&permissions] { return permissions.accessibilityGranted(); }, *theme_},
        actions, TrayMenu::Links{openUrl, feedbackUrl});
    // Compositing is asked for through a function, so the look can query it again later instead of
    // keeping the answer from start-up.
    menuLook_ = std::make_unique<MenuLook>(trayMenu_->menu(), *theme_,
                                           [this] { return windowHints_->compositing(); });
    for (auto signal : {&app::ASRService::modelStatusChanged, &app::ASRService::restartingChanged,
                        &app::ASRService::isReadyChanged})
        connect(&app_.asr(), signal, trayMenu_.get(), &TrayMenu::refresh);
    connect(&permissions, &app::PermissionMonitor::needsAttentionChanged, trayMenu_.get(),
            &TrayMenu::refresh);
    connect(&permissions, &app::PermissionMonitor::permissionsChanged, trayMenu_.get(), &TrayMenu::refresh);

    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setContextMenu(&trayMenu_->menu());
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A plain click opens the same menu at the pointer; the context-menu click is served by
        // setContextMenu.
        if (reason == QSystemTrayIcon::Trigger) trayMenu_->menu().popup(QCursor::pos());
    });
    // Four sources lead to one full refresh: the look itself, the dictation state, the permissions
    // and the updates.
    connect(trayLook_.get(), &TrayIconLook::changed, this, &Interface::updateTray);
    connect(&app_.dictation(), &app::DictationController::stateChanged, this, &Interface::updateTray);
    connect(&permissions, &app::PermissionMonitor::needsAttentionChanged, this, &Interface::updateTray);
    connect(&app_.updates(), &app::UpdateController::changed, this, &Interface::updateTray);
    // Sets the first icon and tooltip before the tray icon is shown, without waiting for a signal.
    updateTray();
    tray_->show();

    // Comes last because the actions may ask for windows from here on, and make() needs the models
    // and the engine.
    actions.setWindows(this);
}

// Takes the interface apart while the application is still alive: first the ways by which the
// application can call in, then the windows, then the pill.
Interface::~Interface() {
    app_.actions().setWindows(nullptr);
    // The main window's frame is kept when it hides; one still showing at the end is kept now.
    if (QQuickWindow* main = window(app::AppWindow::main); main && main->isVisible())
        WindowFrame::of(*main).write(app_.settings().defaults(), mainFrameKey);
    // The earlier function captured this, and the delivery outlives the interface, so it is
    // replaced by one that refers to nothing.
    app_.delivery().isCaptureTargetVisible = [] { return false; };
    // The windows go without changing the task-bar presence: the application is going too.
    for (auto& [kind, made] : windows_)
        made.window->disconnect(this);
    // Disconnecting above also cut the frame keeping set up by WindowFrame::keep, whose context is
    // this object; that is why a visible main window had its frame written beforehand.
    windows_.clear(); // views before the engine
    // The binding was given a bare pointer to the pill's controller, so it goes first.
    pillBinding_.reset();
    pillWindow_.reset();
}

void Interface::applyAppearance() {
    theme_->setAppearance(themeAppearance(app_.settings().appearance()));
}

// Reads each fact afresh, so any of the connected signals can call it without saying what changed.
// Needs trayLook_ and tray_ to exist.
void Interface::updateTray() {
    trayLook_->setDictation(app_.dictation().state().which);
    trayLook_->setNeedsAttention(app_.permissions().needsAttention());
    trayLook_->setUpdateDot(app_.updates().presentation().showsDot);
    tray_->setIcon(trayLook_->icon());
    tray_->setToolTip(trayLook_->accessibleLabel());
}

// Runs when a window made by frame() shows or hides. A minimised window still counts as visible to
// Qt, so minimising the last window does not end the task-bar presence.
void Interface::windowVisibilityChanged() {
    bool any = false;
    for (const app::AppWindow kind : allWindows)
        any = any || isVisible(kind);
    // Only a change of the overall answer is logged: opening onboarding while the main window
    // shows leaves it true, and so does closing one of the two.
    if (any != inTaskBar_) {
        // A Linux desktop lists the application in its task bar exactly while one of its windows shows.
        inTaskBar_ = any;
        platform::systemLog(QStringLiteral("Sorvane: activation policy %1 (ok)")
                                .arg(any ? QStringLiteral("regular") : QStringLiteral("accessory")));
    }
    // Sent for each window that shows or hides, even when the task-bar presence stays the same.
    emit app_.windowsChanged();
}

// The common base of the three windows: title, size, themed background, shortcuts and visibility
// tracking. The window is returned hidden, so the caller can add its view and store it in windows_
// first.
std::unique_ptr<QQuickWindow> Interface::frame(const QString& title, QSize size, bool resizable) {
    auto window = std::make_unique<QQuickWindow>();
    window->setTitle(title);
    window->resize(size);
    if (!resizable) {
        // Equal minimum and maximum sizes are what make the window fixed.
        window->setMinimumSize(size);
        window->setMaximumSize(size);
    }
    window->setColor(theme_->bgWindow());
    // The window is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(theme_.get(), &Theme::colorsChanged, window.get(),
            [w = window.get(), this] { w->setColor(theme_->bgWindow()); });
    // Sends the window's key presses through eventFilter(), where the shortcuts and the recorder
    // are handled.
    window->installEventFilter(this);
    connect(window.get(), &QWindow::visibleChanged, this, &Interface::windowVisibilityChanged);
    return window;
}

// Returns the window of this kind, making it at the first call. A correct-last window is returned
// if there is one, but not made here, since it needs a text and a callback.
QQuickWindow* Interface::make(app::AppWindow kind) {
    if (auto it = windows_.find(kind); it != windows_.end()) return it->second.window.get();
    auto& m = *models_;
    Window made;
    QVariantMap properties;
    QString view;
    if (kind == app::AppWindow::main) {
        made.window = frame(QStringLiteral("Sorvane"), {1040, 720}, true);
        // Must be set before WindowFrame::keep, which reads the window's minimum size when it
        // places the stored frame.
        made.window->setMinimumSize({820, 560});
        // Replaces the default size and position when a frame is stored; otherwise 1040 by 720
        // stays. This object is the context, so the destructor can end the keeping.
        WindowFrame::keep(*made.window, app_.settings().defaults(), mainFrameKey, this);
        view = QStringLiteral("MainView");
        // The models are passed as plain QObject pointers and stay owned by models_, which
        // outlives the views.
        properties = {{"selection", QVariant::fromValue<QObject*>(m.selection.get())},
                      {"status", QVariant::fromValue<QObject*>(m.status.get())},
                      {"history", QVariant::fromValue<QObject*>(m.history.get())},
                      {"rules", QVariant::fromValue<QObject*>(m.rules.get())},
                      {"style", QVariant::fromValue<QObject*>(m.style.get())},
                      {"settingsModel", QVariant::fromValue<QObject*>(m.settings.get())},
                      {"onboarding", QVariant::fromValue<QObject*>(m.onboarding.get())},
                      {"about", QVariant::fromValue<QObject*>(m.about.get())},
                      {"speechModel", QVariant::fromValue<QObject*>(m.speechModel.get())},
                      {"settings", QVariant::fromValue<QObject*>(&app_.settings())},
                      {"actions", QVariant::fromValue<QObject*>(&app_.actions())}};
    } else if (kind == app::AppWindow::onboarding) {
        made.window = frame(QStringLiteral("Welcome to Sorvane"), {720, 620}, false);
        // The practice field takes dictations only while the window shows: closing or hiding the window
        // leaves the step's view as it is, so the field is given up here.
        connect(made.window.get(), &QWindow::visibleChanged, m.onboarding.get(),
                [o = m.onboarding.get()](bool shown) {
                    // Showing the window again on the practice step takes the field back, as the
                    // step itself has not changed and would not trigger it.
                    if (!shown)
                        o->endPractice();
                    else if (o->step() == QLatin1String("tryIt"))
                        o->beginPractice();
                });
        view = QStringLiteral("OnboardingView");
        properties = {{"onboarding", QVariant::fromValue<QObject*>(m.onboarding.get())},
                      {"status", QVariant::fromValue<QObject*>(m.status.get())},
                      {"settingsModel", QVariant::fromValue<QObject*>(m.settings.get())},
                      {"speechModel", QVariant::fromValue<QObject*>(m.speechModel.get())},
                      {"settings", QVariant::fromValue<QObject*>(&app_.settings())}};
    } else {
        return nullptr; // the correct-last window is made by showCorrectLast
    }
    made.view = createView(*engine_, view, properties);
    if (made.view) {
        // This sets the visual parent only; made.view keeps the ownership.
        made.view->setParentItem(made.window->contentItem());
        // The view does not follow the window's size by itself. The view is the connections'
        // context, so they end when it is destroyed.
        const auto fit = [w = made.window.get(), v = made.view.get()] { v->setSize(w->size()); };
        connect(made.window.get(), &QWindow::widthChanged, made.view.get(), fit);
        connect(made.window.get(), &QWindow::heightChanged, made.view.get(), fit);
        // Covers the size the window already has: a main window restored at 900 by 600 gets a view
        // of that size before any resize signal.
        fit();
    }
    // Moving the entry into the map moves the owning pointer, not the window, so this pointer and
    // those captured above remain valid.
    QQuickWindow* window = made.window.get();
    windows_[kind] = std::move(made);
    return window;
}

QQuickWindow* Interface::window(app::AppWindow kind) const {
    const auto it = windows_.find(kind);
    return it == windows_.end() ? nullptr : it->second.window.get();
}

// Makes the window if needed and brings it to the front. Asking for the correct-last window before
// showCorrectLast has made one does nothing.
void Interface::show(app::AppWindow kind) {
    QQuickWindow* window = make(kind);
    if (!window) window = this->window(kind);
    if (!window) return;
    // A minimised window comes back as it was.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

// The closed window stays in windows_ with its view, so the next show() brings back the same one.
void Interface::close(app::AppWindow kind) {
    if (QQuickWindow* window = this->window(kind)) window->close();
}

// False also for a window that has not been made yet.
bool Interface::isVisible(app::AppWindow kind) const {
    const QQuickWindow* window = this->window(kind);
    return window && window->isVisible();
}

// Changes the selection only; it neither makes nor shows the main window, whose view is given this
// same selection object.
void Interface::selectSection(app::MainSection section) {
    models_->selection->select(section);
}

// Opens a new window with a new session for each text, because a session and its callback belong
// to one request. An earlier window still held in the map is closed first.
void Interface::showCorrectLast(const QString& original, std::function<void(std::optional<QString>)> done) {
    // When the window closes, the window manager gives the focus back to the window the user was in.
    if (auto it = windows_.find(app::AppWindow::correctLast); it != windows_.end()) {
        // Taken out of the map before closing: close() runs the visibility handlers at once,
        // including the old session's cancel(), and they must not find the old entry. The local
        // keeps the window alive meanwhile.
        Window old = std::move(it->second);
        windows_.erase(it);
        old.window->close();
        // The view goes before its window, which owns the session that the view was given.
        old.view.reset();
    }
    Window made;
    made.window = frame(QStringLiteral("Correct Last Dictation"), {520, 240}, false);
    QQuickWindow* window = made.window.get();
    // The window is the session's parent, so the session lives exactly as long as the window its
    // callback points to.
    auto* session = new CorrectLastSession(
        original,
        [done = std::move(done), window](std::optional<QString> edited) {
            // The answer is delivered before the window closes. If closing the window led here, it
            // is already hidden, and the check avoids a second close.
            done(std::move(edited));
            if (window->isVisible()) window->close();
        },
        made.window.get());
    made.view = createView(*engine_, QStringLiteral("CorrectLastView"),
                           {{"title", QStringLiteral("Correct Last Dictation")},
                            {"original", original},
                            {"session", QVariant::fromValue<QObject*>(session)}});
    if (made.view) {
        made.view->setParentItem(made.window->contentItem());
        // The window has a fixed size, so the view is sized once and needs no resize connections.
        made.view->setSize(QSizeF(520, 240));
    }
    connect(window, &QWindow::visibleChanged, session, [session](bool visible) {
        if (!visible) session->cancel(); // closed without an answer
    });
    // Stored before show(), as showing it runs windowVisibilityChanged(), which finds visible
    // windows through the map.
    windows_[app::AppWindow::correctLast] = std::move(made);
    window->show();
    window->raise();
    window->requestActivate();
}

void Interface::beep() {
    QApplication::beep();
}

// Returning true consumes the key, so the view does not get it; false lets it through.
bool Interface::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Comes before the shortcuts, so that Ctrl+W or Ctrl+Q can be recorded instead of closing or
    // quitting.
    if (recorder_->recording()) {
        // The platform's own key code is preferred; when it is 0, the code is derived from Qt's
        // key.
        const std::uint32_t keysym =
            key->nativeVirtualKey() ? key->nativeVirtualKey() : ShortcutRecorder::keysymOf(key->key());
        return recorder_->keyPressed(keysym, key->modifiers(), key->text());
    }
    // Drops flags such as the keypad's before the exact comparison. Ctrl+W passes, while
    // Ctrl+Shift+W does not equal Ctrl alone and goes on to the view.
    const auto mods =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (mods != Qt::ControlModifier) return false;
    switch (key->key()) {
    case Qt::Key_W:
        if (auto* window = qobject_cast<QWindow*>(watched)) window->close();
        return true;
    case Qt::Key_Q:
        app_.actions().quit();
        return true;
    case Qt::Key_M:
        if (auto* window = qobject_cast<QWindow*>(watched)) window->showMinimized();
        return true;
    case Qt::Key_H:
        // Hiding the application: every window goes, Sorvane stays in the tray.
        app_.actions().closeWindows();
        return true;
    case Qt::Key_Comma:
        // Shows the main window on its settings page, whichever window had the key press.
        app_.actions().showMain(app::MainSection::settings);
        return true;
    default:
        return false;
    }
}

} // namespace sorvane::ui
