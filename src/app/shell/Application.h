#pragma once
// The one object that owns every long-lived service of the running application: settings, the speech
// service, the stores, the dictation controller, the global shortcuts, the update controller and the
// permissions. It makes them in a fixed order (nothing starts then), and launch() wires their callbacks
// and change subscriptions and starts them: the speech worker, the 1.5-s permission poll that runs the
// dictation key monitor while accessibility is on, the shortcuts, the status and command files of
// scripted runs, and onboarding on a first start. Windows come from the interface layer through a
// WindowHost; the model decides when they show and whether the application is in the task bar.
//
// Everything runs on the main thread.

#include "app/dictation/DictationController.h"
#include "app/insertion/OwnTextField.h"
#include "app/insertion/TextInserter.h"
#include "app/shell/Permissions.h"
#include "app/shell/WindowHost.h"
#include "app/shortcuts/GlobalShortcuts.h"
#include "app/speech/ASRService.h"
#include "app/stores/AppSettings.h"
#include "app/stores/HistoryStore.h"
#include "app/stores/InputDeviceLookup.h"
#include "app/stores/LearnedStore.h"
#include "app/stores/RulesStore.h"
#include "app/update/UpdateController.h"
#include "core/history/HistoryEntry.h"
#include "core/permissions/Permission.h"
#include "platform/Accessibility.h"
#include "platform/AudioSystem.h"
#include "platform/Clipboard.h"
#include "platform/ShortcutGrabber.h"
#include "platform/IdleTime.h"
#include "platform/KeySynthesizer.h"
#include "platform/KeyboardHook.h"
#include "platform/LoginItem.h"
#include "platform/OwnKeystrokes.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemAccess.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "text/NaturalLanguage.h"

#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace sorvane::app {

class StatusReport;

class Application : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hotkeyActive READ hotkeyActive NOTIFY hotkeyActiveChanged)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY needsAttentionChanged)
    // "microphone", "accessibility", "inputMonitoring" → "granted", "denied", "notDetermined".
    Q_PROPERTY(QVariantMap permissions READ permissionMap NOTIFY permissionsChanged)
    // Whether the application shows in the task bar (a window of it is visible).
    Q_PROPERTY(bool dockIcon READ dockIcon NOTIFY dockIconChanged)

public:
    // What the services run on. Main makes these from the concrete backends; tests hand in fakes.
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
        ASRService::HostFactory makeWorkerHost; // empty: the worker of the resource folder
        UpdaterFactory makeUpdater;
        std::filesystem::path configHome; // $XDG_CONFIG_HOME
        core::AppPaths::Environment environment = core::AppPaths::processEnvironment;
        std::optional<std::filesystem::path> dataDir; // none: the data home
    };

    explicit Application(Platform platform, QObject* parent = nullptr);
    ~Application() override;

    // The windows; set before launch() (a run without an interface has none).
    void setWindowHost(WindowHost* host) { windows_ = host; }
    WindowHost* windowHost() const { return windows_; }

    // Wires and starts everything (once).
    void launch();

    AppSettings& settings() { return *settings_; }
    ASRService& asr() { return *asr_; }
    HistoryStore& history() { return *history_; }
    RulesStore& rules() { return *rules_; }
    LearnedStore& learned() { return *learned_; }
    DictationController& dictation() { return *dictation_; }
    GlobalShortcuts& shortcuts() { return *shortcuts_; }
    UpdateController& updates() { return *updates_; }
    Permissions& permissionRequests() { return *permissionRequests_; }
    TextInserter& inserter() { return *inserter_; }
    platform::AudioSystem& audio() { return *platform_.audio; }
    // The clipboard the interface copies transcripts to (menu, history rows).
    platform::Clipboard& clipboard() { return *platform_.clipboard; }
    const text::NaturalLanguage& language() const { return *platform_.language; }

    bool hotkeyActive() const { return hotkeyActive_; }
    bool needsAttention() const;
    const core::PermissionMap& permissions() const { return permissions_; }
    QVariantMap permissionMap() const;
    bool dockIcon() const { return dockIcon_; }

    // The newest history entry; else, when the controller still has a last transcript, an entry for
    // it alone (fresh id, now, no duration or program); else none.
    std::optional<core::HistoryEntry> lastDictation() const;

    Q_INVOKABLE void showMain(std::optional<sorvane::app::MainSection> section = std::nullopt);
    Q_INVOKABLE void showOnboarding();
    Q_INVOKABLE void showCorrectLast();
    Q_INVOKABLE void closeWindows();
    // Re-reads the permissions (after running the command file of a scripted run) and starts or stops
    // the dictation key monitor.
    Q_INVOKABLE void refreshPermissions();
    // The interface tells the model a window is closing.
    void windowWillClose(AppWindow window);
    // Shows or hides the task-bar presence, logging "Sorvane: activation policy …".
    void setActivationPolicy(bool regular);

    // Whether any of the three windows is visible.
    bool anyWindowVisible() const;
    // Set by the settings page's shortcut recorder while it records a combination.
    bool recordingShortcut = false;
    // Ends the application (the "quit" test command, the menu).
    std::function<void()> quit;

signals:
    void hotkeyActiveChanged();
    void needsAttentionChanged();
    void permissionsChanged();
    void dockIconChanged();
    // Any change the status file shows that the model itself owns.
    void changed();

private:
    void setHotkeyActive(bool active);
    void registerShortcuts();
    void startStatusReport(const QString& path);

    Platform platform_;
    WindowHost* windows_ = nullptr;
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
    std::unique_ptr<DictationController> dictation_;
    std::unique_ptr<Permissions> permissionRequests_;
    std::unique_ptr<StatusReport> status_;

    core::PermissionMap permissions_;
    bool hotkeyActive_ = false;
    bool dockIcon_ = false;
    bool launched_ = false;
    QTimer permissionTimer_;
};

} // namespace sorvane::app
