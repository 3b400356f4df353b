#include "app/shell/Application.h"

#include "app/AppFacts.h"
#include "app/shell/StatusReport.h"
#include "platform/Log.h"

#include <QGuiApplication>
#include <QPointer>

namespace sorvane::app {

namespace {

constexpr std::chrono::milliseconds permissionInterval{1500};
constexpr std::chrono::milliseconds warmUpDelay{500};

std::optional<std::string> statusFilePath(const core::AppPaths::Environment& environment) {
    return environment ? environment("SORVANE_STATUS_FILE") : std::nullopt;
}

} // namespace

Application::Application(Platform platform, QObject* parent) : QObject(parent), platform_(std::move(platform)) {
    // The order of creation: settings (their creation migrates the former preferences), the global
    // shortcuts, the update controller, the speech service (its first use of the data home migrates
    // the former data folders), the stores, and last the dictation controller.
    deviceLookup_ = std::make_unique<AudioInputLookup>(*platform_.audio);
    settings_ = std::make_unique<AppSettings>(*platform_.userDefaults, *platform_.loginItem, *deviceLookup_,
                                              platform_.environment, this);
    shortcuts_ = std::make_unique<GlobalShortcuts>(std::move(platform_.shortcutGrabber), this);

    UpdateController::Inputs updateInputs;
    updateInputs.edition = currentEdition();
    updateInputs.currentVersion = QString::fromStdString(appVersion());
    updateInputs.automaticUpdates = settings_->automaticUpdates();
    updateInputs.idleTime = platform_.idleTime;
    updateInputs.makeUpdater = platform_.makeUpdater;
    updateInputs.isBusy = [this] {
        return UpdateController::Busy{anyWindowVisible(), dictation_ && dictation_->state().isActive()};
    };
    updates_ = std::make_unique<UpdateController>(std::move(updateInputs), this);

    asr_ = std::make_unique<ASRService>(platform_.dataDir, platform_.makeWorkerHost, this);
    history_ = std::make_unique<HistoryStore>(*settings_, platform_.dataDir, icu::Locale::getDefault(), this);
    rules_ = std::make_unique<RulesStore>(platform_.dataDir, this);
    learned_ = std::make_unique<LearnedStore>(*platform_.language, platform_.lowercaseWords,
                                              platform_.dataDir, this);

    keys_ = platform_.makeKeys(*platform_.ownKeystrokes);
    ownField_ = std::make_unique<FocusObjectTextField>();
    inserter_ =
        std::make_unique<TextInserter>(TextInserter::Platform{*platform_.workspace, *platform_.accessibility,
                                                              *platform_.clipboard, *keys_, ownField_.get()},
                                       *platform_.language, TextInserter::dryRunFromEnvironment());
    permissionRequests_ = std::make_unique<Permissions>(*platform_.access);

    dictation_ = std::make_unique<DictationController>(
        DictationController::Services{
            *asr_, *history_, *rules_, *learned_, *settings_, *inserter_, *platform_.workspace,
            *platform_.clipboard, *platform_.sounds, *platform_.language, platform_.audio,
            platform_.makeKeyboardHook(*platform_.ownKeystrokes), platform_.makeOutput},
        this);

    permissionTimer_.setInterval(permissionInterval);
    connect(&permissionTimer_, &QTimer::timeout, this, &Application::refreshPermissions);
    connect(asr_.get(), &ASRService::modelStatusChanged, this, &Application::needsAttentionChanged);
}

Application::~Application() {
    // The status report watches the services; it goes first.
    status_.reset();
}

void Application::launch() {
    if (launched_) return;
    launched_ = true;

    settings_->applyAppearance();
    dictation_->muter().end(); // a mute left behind by an earlier run
    dictation_->isCaptureTargetVisible = [this] {
        return windows_ && windows_->isVisible(AppWindow::onboarding);
    };
    asr_->start();
    refreshPermissions();

    connect(settings_.get(), &AppSettings::automaticUpdatesChanged, this,
            [this] { updates_->setAutomaticUpdates(settings_->automaticUpdates()); });
    updates_->start();

    permissionTimer_.start();

    connect(settings_.get(), &AppSettings::dictationKeyChanged, this,
            [this] { dictation_->keyMonitor().setKey(settings_->dictationKey()); });

    QPointer<Application> self(this);
    shortcuts_->onAction = [self](GlobalShortcuts::Action action) {
        if (!self) return;
        switch (action) {
        case GlobalShortcuts::Action::toggleDictation:
            self->dictation_->toggleFromUI(false);
            break;
        case GlobalShortcuts::Action::pasteLast:
            self->dictation_->pasteLast();
            break;
        case GlobalShortcuts::Action::correctLast:
            self->showCorrectLast();
            break;
        }
    };
    registerShortcuts();
    for (auto changed : {&AppSettings::toggleShortcutChanged, &AppSettings::pasteShortcutChanged,
                         &AppSettings::correctShortcutChanged})
        connect(settings_.get(), changed, this, &Application::registerShortcuts);

    connect(settings_.get(), &AppSettings::historyRetentionChanged, this, [this] { history_->prune(); });

    if (const auto path = statusFilePath(platform_.environment))
        startStatusReport(QString::fromStdString(*path));
    // Soon after launch, while the user is not dictating yet, the language data is loaded once.
    QTimer::singleShot(warmUpDelay, this, [this] {
        if (!dictation_->state().isActive()) dictation_->warmUp();
    });

    if (!settings_->onboardingDone()) {
        showOnboarding();
        return;
    }
    if (platform_.environment && platform_.environment("SORVANE_OPEN_MAIN")) showMain();
}

void Application::registerShortcuts() {
    shortcuts_->registerShortcuts(settings_->toggleShortcut(), settings_->pasteShortcut(),
                                settings_->correctShortcut());
}

void Application::startStatusReport(const QString& path) {
    status_ = std::make_unique<StatusReport>(*this, path);
}

bool Application::needsAttention() const {
    if (!hotkeyActive_) return true;
    const auto microphone = permissions_.find(core::Permission::microphone);
    if (microphone == permissions_.end() || microphone->second != core::PermissionState::granted) return true;
    return asr_->modelStatus().state == ipc::ModelStatus::State::error;
}

QVariantMap Application::permissionMap() const {
    QVariantMap map;
    for (const auto& [permission, state] : permissions_)
        map.insert(QString::fromUtf8(core::Permissions::rawValue(permission).data()),
                   QString::fromUtf8(core::Permissions::rawValue(state).data()));
    return map;
}

std::optional<core::HistoryEntry> Application::lastDictation() const {
    if (!history_->entries().empty()) return history_->entries().front();
    if (const auto& last = dictation_->lastTranscript()) {
        core::HistoryEntry entry;
        entry.date = core::Date::now();
        entry.text = last->toStdString();
        entry.durationMs = 0;
        return entry;
    }
    return std::nullopt;
}

void Application::refreshPermissions() {
    if (const auto path = statusFilePath(platform_.environment))
        TestCommands::run(*this, QString::fromStdString(*path));

    const core::PermissionMap now = permissionRequests_->states();
    if (now != permissions_) {
        permissions_ = now;
        emit permissionsChanged();
        emit needsAttentionChanged();
    }

    DictationKeyMonitor& monitor = dictation_->keyMonitor();
    const auto accessibility = permissions_.find(core::Permission::accessibility);
    if (accessibility != permissions_.end() && accessibility->second == core::PermissionState::granted) {
        if (!hotkeyActive_) {
            monitor.setKey(settings_->dictationKey());
            if (!monitor.isRunning()) monitor.start();
            setHotkeyActive(monitor.isRunning());
        }
        return;
    }
    if (hotkeyActive_) {
        monitor.stop();
        setHotkeyActive(false);
        // Losing accessibility sends the user back to the setup step.
        if (settings_->onboardingDone()) {
            settings_->setOnboardingStep(1);
            settings_->setOnboardingDone(false);
            showOnboarding();
        }
    }
}

void Application::setHotkeyActive(bool active) {
    if (hotkeyActive_ == active) return;
    hotkeyActive_ = active;
    emit hotkeyActiveChanged();
    emit needsAttentionChanged();
}

void Application::showMain(std::optional<MainSection> section) {
    if (!windows_) return;
    if (section) windows_->selectSection(*section);
    setActivationPolicy(true);
    windows_->show(AppWindow::main);
}

void Application::showOnboarding() {
    if (!windows_) return;
    setActivationPolicy(true);
    windows_->show(AppWindow::onboarding);
}

void Application::showCorrectLast() {
    const auto entry = lastDictation();
    if (!entry) {
        if (windows_) windows_->beep();
        return;
    }
    if (!windows_) return;
    // When the window closes, the window manager gives the focus back to the window the user was in.
    windows_->close(AppWindow::correctLast);
    QPointer<Application> self(this);
    windows_->showCorrectLast(QString::fromStdString(entry->text),
                              [self, entry = *entry](std::optional<QString> edited) {
                                  if (!self) return;
                                  if (edited) self->dictation_->corrected(entry, *edited);
                                  if (self->windows_) self->windows_->close(AppWindow::correctLast);
                              });
    setActivationPolicy(true);
}

void Application::closeWindows() {
    if (!windows_) return;
    for (const AppWindow window : {AppWindow::main, AppWindow::onboarding, AppWindow::correctLast})
        windows_->close(window);
}

bool Application::anyWindowVisible() const {
    if (!windows_) return false;
    for (const AppWindow window : {AppWindow::main, AppWindow::onboarding, AppWindow::correctLast})
        if (windows_->isVisible(window)) return true;
    return false;
}

void Application::windowWillClose(AppWindow closing) {
    if (windows_) {
        for (const AppWindow window : {AppWindow::main, AppWindow::onboarding, AppWindow::correctLast})
            if (window != closing && windows_->isVisible(window)) return;
    }
    setActivationPolicy(false);
}

void Application::setActivationPolicy(bool regular) {
    if (dockIcon_ == regular) return;
    const bool ok = windows_ ? windows_->setTaskBarPresence(regular) : false;
    platform::systemLog(QStringLiteral("Sorvane: activation policy %1 (%2)")
                            .arg(regular ? QStringLiteral("regular") : QStringLiteral("accessory"),
                                 ok ? QStringLiteral("ok") : QStringLiteral("refused")));
    if (!ok) return;
    dockIcon_ = regular;
    emit dockIconChanged();
    emit changed();
}

} // namespace sorvane::app
