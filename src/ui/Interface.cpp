#include "ui/Interface.h"

#include "app/AppFacts.h"
#include "ui/UiEngine.h"
#include "ui/models/CorrectLastSession.h"
#include "ui/models/SystemFacts.h"
#include "ui/models/ViewModels.h"
#include "ui/pill/PillBinding.h"
#include "ui/pill/PillController.h"
#include "ui/pill/PillModel.h"
#include "ui/theme/Theme.h"
#include "ui/tray/TrayIcon.h"
#include "ui/tray/TrayMenu.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QQmlEngine>

namespace sorvane::ui {

namespace {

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

} // namespace

Interface::Interface(app::Application& model, QObject* parent)
    : QObject(parent), model_(model), theme_(std::make_unique<Theme>(std::make_unique<DesktopColorScheme>())),
      engine_(std::make_unique<QQmlEngine>()), models_(std::make_unique<ViewModels>()) {
    installUi(*engine_, *theme_);
    applyAppearance();
    connect(&model_.settings(), &app::AppSettings::appearanceChanged, this, &Interface::applyAppearance);

    const bool offline = app::currentEdition() == core::Edition::offline;
    auto& m = *models_;
    m.selection = std::make_unique<MainSelection>();
    m.status = std::make_unique<StatusFacts>(model_.asr(), model_.dictation(), model_.settings());
    for (auto signal : {&app::ASRService::modelStatusChanged, &app::ASRService::restartingChanged,
                        &app::ASRService::isReadyChanged})
        connect(&model_.asr(), signal, m.status.get(), &StatusFacts::update);
    m.history = std::make_unique<HistoryModel>(model_.history(), model_.clipboard(),
                                               [this](const core::HistoryEntry& entry, const QString& text) {
                                                   model_.dictation().corrected(entry, text);
                                               });
    m.rules = std::make_unique<RulesModel>(model_.rules(), model_.learned());
    m.style = std::make_unique<StyleModel>(model_.settings(), model_.language());
    m.settings = std::make_unique<SettingsModel>(SettingsModel::Inputs{
        model_.settings(), model_.shortcuts(), model_.history(), model_.audio(), &model_.asr(),
        QStringLiteral("Sorvane %1 (%2)")
            .arg(QString::fromStdString(app::appVersion()), QString::fromStdString(app::buildNumber())),
        offline, [this] { beep(); }, [this](bool on) { model_.recordingShortcut = on; }, openUrl,
        [this] {
            close(app::AppWindow::main);
            model_.showOnboarding();
        }});
    m.onboarding = std::make_unique<OnboardingModel>(OnboardingModel::Inputs{
        model_.settings(), model_.dictation(), model_.history(), &model_.permissionRequests(),
        [this] { return model_.permissionMap(); }, [this] { model_.refreshPermissions(); },
        [this] {
            close(app::AppWindow::onboarding);
            model_.showMain(app::MainSection::home);
        },
        offline});
    connect(&model_, &app::Application::permissionsChanged, m.onboarding.get(),
            &OnboardingModel::permissionsUpdated);
    m.about = std::make_unique<AboutModel>(model_.updates());

    // The pill.
    pillModel_ = std::make_unique<PillModel>();
    pillWindow_ = std::make_unique<PillController>(*pillModel_, *engine_);
    pillBinding_ =
        std::make_unique<PillBinding>(model_.dictation(), model_.settings(), *pillModel_, pillWindow_.get());

    // The tray icon and its menu.
    trayLook_ = std::make_unique<TrayIconLook>(*theme_);
    trayMenu_ = std::make_unique<TrayMenu>(
        TrayMenu::Inputs{model_.settings(), model_.asr(), model_.dictation(), model_.history(),
                         model_.updates(), model_.audio(), model_.clipboard(),
                         [this] { return model_.needsAttention(); },
                         [this] {
                             const auto& p = model_.permissions();
                             const auto it = p.find(core::Permission::accessibility);
                             return it != p.end() && it->second == core::PermissionState::granted;
                         },
                         *theme_},
        TrayMenu::Actions{[this](app::MainSection section) { model_.showMain(section); },
                          [this] { model_.showOnboarding(); }, openUrl,
                          [this] {
                              if (model_.quit)
                                  model_.quit();
                              else
                                  QCoreApplication::quit();
                          },
                          [] { return SystemFacts::feedbackUrl(app::appVersion(), app::buildNumber()); }});
    for (auto signal : {&app::ASRService::modelStatusChanged, &app::ASRService::restartingChanged,
                        &app::ASRService::isReadyChanged})
        connect(&model_.asr(), signal, trayMenu_.get(), &TrayMenu::refresh);
    connect(&model_, &app::Application::needsAttentionChanged, trayMenu_.get(), &TrayMenu::refresh);
    connect(&model_, &app::Application::permissionsChanged, trayMenu_.get(), &TrayMenu::refresh);

    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setContextMenu(&trayMenu_->menu());
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) trayMenu_->menu().popup(QCursor::pos());
    });
    connect(trayLook_.get(), &TrayIconLook::changed, this, &Interface::updateTray);
    connect(&model_.dictation(), &app::DictationController::stateChanged, this, &Interface::updateTray);
    connect(&model_, &app::Application::needsAttentionChanged, this, &Interface::updateTray);
    connect(&model_.updates(), &app::UpdateController::changed, this, &Interface::updateTray);
    updateTray();
    tray_->show();

    model_.setWindowHost(this);
}

Interface::~Interface() {
    model_.setWindowHost(nullptr);
    windows_.clear(); // views before the engine
    pillBinding_.reset();
    pillWindow_.reset();
}

void Interface::applyAppearance() {
    theme_->setAppearance(themeAppearance(model_.settings().appearance()));
}

void Interface::updateTray() {
    trayLook_->setPhase(pillState(model_.dictation().state()).phase);
    trayLook_->setNeedsAttention(model_.needsAttention());
    trayLook_->setUpdateDot(model_.updates().presentation().showsDot);
    tray_->setIcon(trayLook_->icon());
    tray_->setToolTip(trayLook_->accessibleLabel());
}

std::unique_ptr<QQuickWindow> Interface::frame(const QString& title, QSize size, bool resizable) {
    auto window = std::make_unique<QQuickWindow>();
    window->setTitle(title);
    window->resize(size);
    if (!resizable) {
        window->setMinimumSize(size);
        window->setMaximumSize(size);
    }
    window->setColor(theme_->bgWindow());
    connect(theme_.get(), &Theme::colorsChanged, window.get(),
            [w = window.get(), this] { w->setColor(theme_->bgWindow()); });
    window->installEventFilter(this);
    return window;
}

QQuickWindow* Interface::make(app::AppWindow kind) {
    if (auto it = windows_.find(kind); it != windows_.end()) return it->second.window.get();
    auto& m = *models_;
    Window made;
    QVariantMap properties;
    QString view;
    if (kind == app::AppWindow::main) {
        made.window = frame(QStringLiteral("Sorvane"), {1040, 720}, true);
        made.window->setMinimumSize({820, 560});
        view = QStringLiteral("MainView");
        properties = {{"selection", QVariant::fromValue<QObject*>(m.selection.get())},
                      {"status", QVariant::fromValue<QObject*>(m.status.get())},
                      {"history", QVariant::fromValue<QObject*>(m.history.get())},
                      {"rules", QVariant::fromValue<QObject*>(m.rules.get())},
                      {"style", QVariant::fromValue<QObject*>(m.style.get())},
                      {"settingsModel", QVariant::fromValue<QObject*>(m.settings.get())},
                      {"onboarding", QVariant::fromValue<QObject*>(m.onboarding.get())},
                      {"about", QVariant::fromValue<QObject*>(m.about.get())},
                      {"settings", QVariant::fromValue<QObject*>(&model_.settings())},
                      {"dictation", QVariant::fromValue<QObject*>(&model_.dictation())},
                      {"learned", QVariant::fromValue<QObject*>(&model_.learned())}};
    } else if (kind == app::AppWindow::onboarding) {
        made.window = frame(QStringLiteral("Welcome to Sorvane"), {720, 580}, false);
        view = QStringLiteral("OnboardingView");
        properties = {{"onboarding", QVariant::fromValue<QObject*>(m.onboarding.get())},
                      {"status", QVariant::fromValue<QObject*>(m.status.get())},
                      {"settingsModel", QVariant::fromValue<QObject*>(m.settings.get())},
                      {"settings", QVariant::fromValue<QObject*>(&model_.settings())},
                      {"asr", QVariant::fromValue<QObject*>(&model_.asr())},
                      {"dictation", QVariant::fromValue<QObject*>(&model_.dictation())}};
    } else {
        return nullptr; // the correct-last window is made by showCorrectLast
    }
    made.view = createView(*engine_, view, properties);
    if (made.view) {
        made.view->setParentItem(made.window->contentItem());
        const auto fit = [w = made.window.get(), v = made.view.get()] { v->setSize(w->size()); };
        connect(made.window.get(), &QWindow::widthChanged, made.view.get(), fit);
        connect(made.window.get(), &QWindow::heightChanged, made.view.get(), fit);
        fit();
    }
    connect(made.window.get(), &QWindow::visibleChanged, this, [this, kind](bool visible) {
        if (!visible) model_.windowWillClose(kind);
    });
    QQuickWindow* window = made.window.get();
    windows_[kind] = std::move(made);
    return window;
}

QQuickWindow* Interface::window(app::AppWindow kind) const {
    const auto it = windows_.find(kind);
    return it == windows_.end() ? nullptr : it->second.window.get();
}

void Interface::show(app::AppWindow kind) {
    QQuickWindow* window = make(kind);
    if (!window) window = this->window(kind);
    if (!window) return;
    window->show();
    window->raise();
    window->requestActivate();
}

void Interface::close(app::AppWindow kind) {
    if (QQuickWindow* window = this->window(kind)) window->close();
}

bool Interface::isVisible(app::AppWindow kind) const {
    const QQuickWindow* window = this->window(kind);
    return window && window->isVisible();
}

void Interface::selectSection(app::MainSection section) {
    models_->selection->select(section);
}

void Interface::showCorrectLast(const QString& original, std::function<void(std::optional<QString>)> done) {
    if (auto it = windows_.find(app::AppWindow::correctLast); it != windows_.end()) {
        Window old = std::move(it->second);
        windows_.erase(it);
        old.window->close();
        old.view.reset();
    }
    Window made;
    made.window = frame(QStringLiteral("Correct Last Dictation"), {520, 240}, false);
    auto* session = new CorrectLastSession(original, std::move(done), made.window.get());
    made.view = createView(*engine_, QStringLiteral("CorrectLastView"),
                           {{"title", QStringLiteral("Correct Last Dictation")},
                            {"original", original},
                            {"session", QVariant::fromValue<QObject*>(session)}});
    if (made.view) {
        made.view->setParentItem(made.window->contentItem());
        made.view->setSize(QSizeF(520, 240));
    }
    connect(made.window.get(), &QWindow::visibleChanged, this, [this, session](bool visible) {
        if (visible) return;
        session->cancel(); // closed without an answer
        model_.windowWillClose(app::AppWindow::correctLast);
    });
    QQuickWindow* window = made.window.get();
    windows_[app::AppWindow::correctLast] = std::move(made);
    window->show();
    window->raise();
    window->requestActivate();
}

bool Interface::setTaskBarPresence(bool) {
    // A Linux desktop lists the application in its task bar exactly while one of its windows is shown.
    return true;
}

void Interface::beep() {
    QApplication::beep();
}

bool Interface::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    SettingsModel& settings = *models_->settings;
    if (settings.recording()) {
        const std::uint32_t keysym =
            key->nativeVirtualKey() ? key->nativeVirtualKey() : SettingsModel::keysymOf(key->key());
        return settings.keyPressed(keysym, key->modifiers(), key->text());
    }
    const auto mods =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (mods != Qt::ControlModifier) return false;
    switch (key->key()) {
    case Qt::Key_W:
        if (auto* window = qobject_cast<QWindow*>(watched)) window->close();
        return true;
    case Qt::Key_Q:
        if (model_.quit)
            model_.quit();
        else
            QCoreApplication::quit();
        return true;
    case Qt::Key_Comma:
        model_.showMain(app::MainSection::settings);
        return true;
    default:
        return false;
    }
}

} // namespace sorvane::ui
