#pragma once
// The three system-wide shortcuts (start/stop dictation, paste the last transcript, correct the last
// dictation): what should be registered, what is, which ones could not be and why, and the pause while
// the user records a new combination. The keys themselves are taken through a platform ShortcutGrabber
// (X11 grabs, or the desktop portal). Presses reach `onAction` from the event loop, after the backend's
// handler has returned.

#include "core/settings/Shortcuts.h"
#include "platform/ShortcutGrabber.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace sorvane::app {

class GlobalShortcuts : public QObject {
    Q_OBJECT
    // The case names of the actions in `failed` ("toggleDictation", "pasteLast", "correctLast").
    Q_PROPERTY(QStringList failed READ failedNames NOTIFY failedChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)

public:
    using Action = core::GlobalShortcuts::Action;
    // What an action should hold: the combination and how it is shown.
    struct Wanted {
        core::KeyCombination combination;
        std::string symbol;
        bool operator==(const Wanted&) const = default;
    };

    explicit GlobalShortcuts(std::unique_ptr<platform::ShortcutGrabber> grabber, QObject* parent = nullptr);
    ~GlobalShortcuts() override;

    // Sets what the three actions should hold (off and no recorded shortcut mean nothing) and applies
    // it. Called at launch and whenever one of the three settings changes.
    void registerShortcuts(core::GlobalShortcut toggle, core::GlobalShortcut paste,
                           const std::optional<core::RecordedShortcut>& correct);
    // Registers every wanted action again (none while paused), in the order toggle, paste, correct.
    void apply();

    bool paused() const { return paused_; }
    // Every change unregisters everything (pausing) or registers it again (resuming).
    void setPaused(bool paused);

    // Actions whose combination could not be registered.
    const std::set<Action>& failed() const { return failed_; }
    QStringList failedNames() const;
    bool isRegistered(Action action) const { return held_.count(action) > 0; }
    std::optional<Wanted> wanted(Action action) const;

    // The text Settings shows under a failed action: the symbol followed by " is taken by another app —
    // pick another" (or "— record another" for the recorded correct-last shortcut); empty when the action
    // did not fail.
    Q_INVOKABLE QString failureText(int action) const;

    // Receives presses of registered shortcuts, on the main thread.
    std::function<void(Action)> onAction;

signals:
    void failedChanged();
    void pausedChanged();

private:
    void set(Action action, const std::optional<Wanted>& entry);
    // Hands the action to onAction from the event loop.
    void run(Action action);
    static void logRefusal(const Wanted& entry, const std::string& status);

    std::unique_ptr<platform::ShortcutGrabber> grabber_;
    std::map<Action, Wanted> wanted_;
    std::set<Action> held_;
    std::set<Action> failed_;
    std::set<Action> waitingForRelease_; // pressed, to run once their key is up
    bool paused_ = false;
};

} // namespace sorvane::app
