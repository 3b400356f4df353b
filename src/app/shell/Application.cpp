/*
 * Builds the services on the handed-in platform, then connects and starts them in launch().
 * Settings are the hub: their change signals carry a new dictation key, speech model, shortcut,
 * update choice or history retention to the service concerned. Shortcut presses and the permission
 * monitor's request for setup go to the actions, which pass them on to the dictation or the
 * windows. The speech worker may be started ahead of launch(), and both steps take effect only
 * once.
 */
#include "app/shell/Application.h"

#include "app/AppFacts.h"
#include "app/shell/StatusReport.h"

#include <QTimer>

namespace sorvane::app {

namespace {

constexpr std::chrono::milliseconds warmUpDelay{500};

} // namespace

// Services hold references to ones made earlier, so the member order in the class matters too:
// members are destroyed in reverse, the dictation before the delivery, the delivery before the
// stores, and the platform after them all. The unique pointers delete the services before the
// QObject base would delete its children, and a deleted child leaves its parent's list, so none is
// deleted twice.
Application::Application(Platform platform, QObject* parent) : QObject(parent), platform_(std::move(platform)) {
    // The order of creation: settings (their creation migrates the former preferences), the global
    // shortcuts, the update controller, the speech service (its first use of the data home migrates
    // the former data folders), the stores, and last the dictation.
    deviceLookup_ = std::make_unique<AudioInputLookup>(*platform_.audio);
    settings_ = std::make_unique<AppSettings>(*platform_.userDefaults, *platform_.loginItem, *deviceLookup_,
                                              platform_.environment, this);
    // The grabber is moved out here, so platform_.shortcutGrabber is null from now on.
    shortcuts_ = std::make_unique<GlobalShortcuts>(std::move(platform_.shortcutGrabber), this);

    UpdateController::Inputs updateInputs;
    updateInputs.edition = currentEdition();
    updateInputs.currentVersion = QString::fromStdString(appVersion());
    // Only the value at construction; launch() connects the signal that passes on later changes.
    updateInputs.automaticUpdates = settings_->automaticUpdates();
    updateInputs.idleTime = platform_.idleTime;
    updateInputs.makeUpdater = platform_.makeUpdater;
    // Asked when needed, not now: actions_ and dictation_ are still null at this point, and the
    // checks make that count as not busy. With onboarding open and no dictation running the answer
    // is {true, false}.
    updateInputs.isBusy = [this] {
        return UpdateController::Busy{actions_ && actions_->anyWindowVisible(),
                                      dictation_ && dictation_->state().isActive()};
    };
    updates_ = std::make_unique<UpdateController>(std::move(updateInputs), this);

    asr_ = std::make_unique<ASRService>(platform_.dataDir, platform_.makeWorkerHost, this);
    history_ = std::make_unique<HistoryStore>(*settings_, platform_.dataDir, icu::Locale::getDefault(), this);
    rules_ = std::make_unique<RulesStore>(platform_.dataDir, this);
    learned_ = std::make_unique<LearnedStore>(*platform_.language, platform_.lowercaseWords,
                                              platform_.dataDir, this);

    // The keyboard hook made below gets the same ownKeystrokes object. With separate ones it could
    // not tell the synthesizer's keys from the user's.
    keys_ = platform_.makeKeys(*platform_.ownKeystrokes);
    ownField_ = std::make_unique<FocusObjectTextField>();
    inserter_ =
        std::make_unique<TextInserter>(TextInserter::Platform{*platform_.workspace, *platform_.accessibility,
                                                              *platform_.clipboard, *keys_, ownField_.get()},
                                       *platform_.language, TextInserter::dryRunFromEnvironment());
    delivery_ = std::make_unique<TranscriptDelivery>(
        TranscriptDelivery::Services{*history_, *rules_, *learned_, *settings_, *inserter_, *platform_.workspace,
                                     *platform_.clipboard, *platform_.language},
        CorrectionWatcher::Timing{}, this);
    dictation_ = std::make_unique<DictationController>(
        DictationController::Services{*asr_, *delivery_, *settings_, *platform_.sounds, platform_.audio,
                                      platform_.makeKeyboardHook(*platform_.ownKeystrokes), platform_.makeOutput},
        this);

    permissionRequests_ = std::make_unique<Permissions>(*platform_.access);
    // Takes the key monitor that belongs to the dictation, so the dictation has to exist by now.
    permissions_ = std::make_unique<PermissionMonitor>(*permissionRequests_, dictation_->keyMonitor(), *settings_,
                                                       *asr_, this);
    actions_ = std::make_unique<Actions>(Actions::Targets{*dictation_, *delivery_, *updates_, *settings_}, this);
}

Application::~Application() {
    // The status report watches the services; it goes first.
    status_.reset();
}

void Application::launch() {
    // A second run would make every connection again, and each change would then be handled twice.
    if (launched_) return;
    launched_ = true;

    settings_->applyAppearance();
    dictation_->muter().end(); // a mute left behind by an earlier run
    // Does nothing if the speech worker was already started before the interface was built.
    startSpeech();

    connect(asr_.get(), &ASRService::modelStatusChanged, permissions_.get(),
            &PermissionMonitor::needsAttentionChanged);
    // Connected before permissions_->start(), since a signal sent while nothing is connected is
    // lost. The windows must be set on the actions by then as well, or showOnboarding() has
    // nothing to show.
    connect(permissions_.get(), &PermissionMonitor::setupNeeded, actions_.get(), &Actions::showOnboarding);
    connect(settings_.get(), &AppSettings::dictationKeyChanged, this,
            [this] { dictation_->keyMonitor().setKey(settings_->dictationKey()); });
    // The status file's command file is read before the first permission refresh, as it always was.
    if (const auto path = StatusReport::pathFrom(platform_.environment))
        status_ = std::make_unique<StatusReport>(*this, *path);
    permissions_->start();

    connect(settings_.get(), &AppSettings::automaticUpdatesChanged, this,
            [this] { updates_->setAutomaticUpdates(settings_->automaticUpdates()); });
    updates_->start();

    // Set before the shortcuts are registered, so that the first press already finds its handler.
    shortcuts_->onAction = [this](GlobalShortcuts::Action action) { actions_->shortcutPressed(action); };
    registerShortcuts();
    // The three shortcuts are registered in one call, so a change to any of them hands over all
    // three again.
    for (auto changed : {&AppSettings::toggleShortcutChanged, &AppSettings::pasteShortcutChanged,
                         &AppSettings::correctShortcutChanged})
        connect(settings_.get(), changed, this, &Application::registerShortcuts);

    connect(settings_.get(), &AppSettings::historyRetentionChanged, this, [this] { history_->prune(); });

    // Soon after launch, while the user is not dictating yet, the language data is loaded once.
    QTimer::singleShot(warmUpDelay, this, [this] {
        // The timer fires once: if a dictation is active at that moment, this warm-up is skipped
        // and not tried again.
        if (!dictation_->state().isActive()) delivery_->warmUp();
    });

    // Unfinished onboarding takes precedence: the return leaves SORVANE_OPEN_MAIN unread.
    if (!settings_->onboardingDone()) {
        actions_->showOnboarding();
        return;
    }
    // The lookup is itself a std::function and may be empty, hence the first check.
    if (platform_.environment && platform_.environment("SORVANE_OPEN_MAIN")) actions_->showMain();
}

void Application::startSpeech() {
    if (speechStarted_) return;
    speechStarted_ = true;
    // Reads both settings at each call, because the worker's model depends on the language as well
    // as on the chosen speech model. The connections below keep their own copy, as this local is
    // gone when the method returns.
    const auto chosenModel = [this] {
        return workerModelFor(settings_->speechModel(), settings_->speechLanguage());
    };
    // The model is named before the start, so the worker does not begin without a choice.
    asr_->useModel(chosenModel());
    asr_->start();
    for (auto changed : {&AppSettings::speechModelChanged, &AppSettings::speechLanguageChanged})
        connect(settings_.get(), changed, this, [this, chosenModel] { asr_->useModel(chosenModel()); });
}

void Application::registerShortcuts() {
    shortcuts_->registerShortcuts(settings_->toggleShortcut(), settings_->pasteShortcut(),
                                  settings_->correctShortcut());
}

} // namespace sorvane::app
