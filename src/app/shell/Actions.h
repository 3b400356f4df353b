#pragma once
// The user's actions, one path each, whatever triggers them: the global shortcuts, the session-bus
// service (`sorvane --toggle` …), the tray menu, the pill, the windows' keys, the pages and the scripted
// runs' commands all call these. Window actions go to the interface's WindowHost; without one (a run
// without an interface) they do nothing.
//
// Main thread only.

#include "app/dictation/DictationController.h"
#include "app/dictation/TranscriptDelivery.h"
#include "app/shell/WindowHost.h"
#include "app/stores/AppSettings.h"
#include "app/update/UpdateController.h"
#include "core/settings/Shortcuts.h"

#include <QObject>
#include <functional>
#include <optional>

namespace sorvane::app {

class Actions : public QObject {
    Q_OBJECT
public:
    // Everything must outlive the actions.
    struct Targets {
        DictationController& dictation;
        TranscriptDelivery& delivery;
        UpdateController& updates;
        AppSettings& settings;
    };

    explicit Actions(Targets targets, QObject* parent = nullptr);

    // The interface's windows (none: window actions do nothing).
    void setWindows(WindowHost* windows) { windows_ = windows; }
    WindowHost* windows() const { return windows_; }
    // How the application ends (QCoreApplication::quit unless set).
    void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }

    // Starts a dictation, or stops the one listening.
    Q_INVOKABLE void toggleDictation();
    // The same, with the text copied to the clipboard instead of typed in (the home page's button).
    Q_INVOKABLE void toggleDictationToClipboard();
    // Ends the dictation listening now and inserts its text (the pill's stop button).
    Q_INVOKABLE void stopDictation();
    Q_INVOKABLE void pasteLast();
    // Opens the correct-last window for the last dictation; beeps when there is none.
    Q_INVOKABLE void correctLast();
    // Forgets the learned correction on display.
    Q_INVOKABLE void undoLearned();
    // A global shortcut was pressed.
    void shortcutPressed(core::GlobalShortcuts::Action action);

    void showMain(std::optional<MainSection> section = std::nullopt);
    // A second launch: raises the windows that show (onboarding, say), else shows the main window.
    void reopen();
    Q_INVOKABLE void showOnboarding();
    // Starts onboarding again from its first step (the developer section's "Reset…").
    Q_INVOKABLE void resetOnboarding();
    Q_INVOKABLE void closeWindows();
    // Shows the About page and checks for updates now (the menu's update row).
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void restartToUpdate();
    Q_INVOKABLE void quit();

    // Whether any of the three windows is visible.
    bool anyWindowVisible() const;

private:
    Targets targets_;
    WindowHost* windows_ = nullptr;
    std::function<void()> quit_;
};

} // namespace sorvane::app
