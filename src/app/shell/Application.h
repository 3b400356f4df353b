#pragma once
// The running application's root: it builds every long-lived service in a fixed order (nothing starts
// then) and launch() joins them with connections and starts them — the speech worker, the permission
// monitor (which runs the dictation key monitor while accessibility is granted), the update controller,
// the global shortcuts, the status and command files of scripted runs, and onboarding on a first start.
// Every user action goes through actions(); windows come from the interface through its WindowHost.
//
// Everything runs on the main thread.

#include "app/dictation/DictationController.h"
#include "app/dictation/TranscriptDelivery.h"
#include "app/insertion/OwnTextField.h"
#include "app/insertion/TextInserter.h"
#include "app/shell/Actions.h"
#include "app/shell/PermissionMonitor.h"
#include "app/shell/Permissions.h"
#include "app/shortcuts/GlobalShortcuts.h"
#include "app/speech/ASRService.h"
#include "app/stores/AppSettings.h"
#include "app/stores/HistoryStore.h"
#include "app/stores/InputDeviceLookup.h"
#include "app/stores/LearnedStore.h"
#include "app/stores/RulesStore.h"
#include "app/update/UpdateController.h"
#include "core/settings/AppPaths.h"
#include "platform/Accessibility.h"
#include "platform/AudioSystem.h"
#include "platform/Clipboard.h"
#include "platform/IdleTime.h"
#include "platform/KeySynthesizer.h"
#include "platform/KeyboardHook.h"
#include "platform/LoginItem.h"
#include "platform/OwnKeystrokes.h"
#include "platform/ShortcutGrabber.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemAccess.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "text/NaturalLanguage.h"

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace sorvane::app {

class StatusReport;

class Application : public QObject {
    Q_OBJECT
public:
    // What the services run on. Backends::application makes these from the concrete backends; tests hand
    // in fakes.
    struct Platform {
        std::unique_ptr<platform::UserDefaults> userDefaults;
        std::unique_ptr<platform::LoginItem> loginItem;
        std::shared_ptr<platform::AudioSystem> audio;
        std::unique_ptr<platform::SystemAccess> access;
        std::unique_ptr<platform::SoundPlayer> sounds;
        std::unique_ptr<platform::Workspace> workspace;
        std::unique_ptr<platform::Accessibility> accessibility;
        std::unique_ptr<platform::Clipboard> clipboard;
        // Sorvane's own keystrokes, announced by the key synthesizer and ignored by the keyboard hook.
        std::unique_ptr<platform::OwnKeystrokes> ownKeystrokes;
        std::function<std::unique_ptr<platform::KeySynthesizer>(platform::OwnKeystrokes&)> makeKeys;
        std::function<std::unique_ptr<platform::KeyboardHook>(platform::OwnKeystrokes&)> makeKeyboardHook;
        std::unique_ptr<platform::ShortcutGrabber> shortcutGrabber;
        std::shared_ptr<platform::IdleTime> idleTime;
        std::function<std::unique_ptr<core::OutputDevice>()> makeOutput;
        std::shared_ptr<const text::NaturalLanguage> language;
        // Dictionary words normally written in lower case (the learned corrections ask).
        LearnedStore::WordList lowercaseWords;
        ASRService::HostFactory makeWorkerHost;
        UpdaterFactory makeUpdater;
        std::filesystem::path configHome; // $XDG_CONFIG_HOME
        core::AppPaths::Environment environment = core::AppPaths::processEnvironment;
        std::optional<std::filesystem::path> dataDir; // none: the data home
    };

    explicit Application(Platform platform, QObject* parent = nullptr);
    ~Application() override;

    // Joins the services and starts them (once).
    void launch();
    // Starts the speech worker with the chosen model (once; launch does it too). Called before the
    // interface is built, the model loads while the views are made.
    void startSpeech();

    AppSettings& settings() { return *settings_; }
    ASRService& asr() { return *asr_; }
    HistoryStore& history() { return *history_; }
    RulesStore& rules() { return *rules_; }
    LearnedStore& learned() { return *learned_; }
    DictationController& dictation() { return *dictation_; }
    TranscriptDelivery& delivery() { return *delivery_; }
    GlobalShortcuts& shortcuts() { return *shortcuts_; }
    UpdateController& updates() { return *updates_; }
    Permissions& permissionRequests() { return *permissionRequests_; }
    PermissionMonitor& permissions() { return *permissions_; }
    TextInserter& inserter() { return *inserter_; }
    Actions& actions() { return *actions_; }
    platform::AudioSystem& audio() { return *platform_.audio; }
    // The clipboard the interface copies transcripts to (menu, history rows).
    platform::Clipboard& clipboard() { return *platform_.clipboard; }
    // The synthetic keys of the paste fallback (what they need is shown with the permissions).
    const platform::KeySynthesizer& keys() const { return *keys_; }
    const text::NaturalLanguage& language() const { return *platform_.language; }
    const core::AppPaths::Environment& environment() const { return platform_.environment; }

signals:
    // A window of the interface was shown or hidden.
    void windowsChanged();

private:
    void registerShortcuts();

    Platform platform_;
    bool speechStarted_ = false;
    std::unique_ptr<AudioInputLookup> deviceLookup_;
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<GlobalShortcuts> shortcuts_;
    std::unique_ptr<UpdateController> updates_;
    std::unique_ptr<ASRService> asr_;
    std::unique_ptr<HistoryStore> history_;
    std::unique_ptr<RulesStore> rules_;
    std::unique_ptr<LearnedStore> learned_;
    std::unique_ptr<platform::KeySynthesizer> keys_;
    std::unique_ptr<OwnTextField> ownField_;
    std::unique_ptr<TextInserter> inserter_;
    std::unique_ptr<TranscriptDelivery> delivery_;
    std::unique_ptr<DictationController> dictation_;
    std::unique_ptr<Permissions> permissionRequests_;
    std::unique_ptr<PermissionMonitor> permissions_;
    std::unique_ptr<Actions> actions_;
    std::unique_ptr<StatusReport> status_;
    bool launched_ = false;
};

} // namespace sorvane::app
