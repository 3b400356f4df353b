#pragma once
// The tray icon's menu: "Open Sorvane" with its status dot, the status line, "Finish setup…" while the
// application needs attention, Start/Stop Dictation and Paste Last Transcript with their shortcut labels
// and enabled rules, the three latest transcripts (a click copies one), the microphone choice, Settings…,
// the update row of the update presentation, Send Feedback and Quit. Every text and enabled state is set
// again by refresh(), which the owner calls on any change of what the menu shows; the items call the
// application's actions.

#include "app/dictation/DictationController.h"
#include "app/dictation/TranscriptDelivery.h"
#include "app/shell/Actions.h"
#include "app/speech/SpeechService.h"
#include "app/stores/AppSettings.h"
#include "app/stores/HistoryStore.h"
#include "app/update/UpdateController.h"
#include "platform/AudioSystem.h"
#include "platform/Clipboard.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

namespace sorvane::ui {

class Theme;

class TrayMenu : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        app::AppSettings& settings;
        const app::SpeechService& asr;
        app::DictationController& dictation;
        app::TranscriptDelivery& delivery;
        app::HistoryStore& history;
        app::UpdateController& updates;
        platform::AudioSystem& audio;
        platform::Clipboard& clipboard;
        std::function<bool()> needsAttention;
        std::function<bool()> accessibilityGranted;
        // The theme's status colours for the dot beside "Open Sorvane".
        const Theme& theme;
    };
    struct Links {
        std::function<void(const QUrl&)> openUrl;
        // The feedback mail link (made when asked: it reads the system's facts).
        std::function<QUrl()> feedbackUrl;
    };

    TrayMenu(Inputs inputs, app::Actions& actions, Links links, QObject* parent = nullptr);
    ~TrayMenu() override;

    QMenu& menu() { return *menu_; }
    QMenu& microphones() { return *microphones_; }

    // Sets every text, enabled state and list again.
    void refresh();
    // Lists the input devices again (when the submenu opens).
    void refreshMicrophones();

    // Finds an action by its object name ("menu.open", "menu.status", "menu.recent.0", …).
    QAction* action(const QString& name) const;

private:
    QAction* add(const QString& name, const QString& text, std::function<void()> triggered = {});
    void updateRow();

    Inputs in_;
    app::Actions& actions_;
    Links links_;
    std::unique_ptr<QMenu> menu_;
    QMenu* microphones_ = nullptr;
    QAction* open_ = nullptr;
    QAction* status_ = nullptr;
    QAction* finishSetup_ = nullptr;
    QAction* dictate_ = nullptr;
    QAction* pasteLast_ = nullptr;
    QAction* recentHeader_ = nullptr;
    QAction* recentEmpty_ = nullptr;
    std::array<QAction*, 3> recent_{};
    QAction* update_ = nullptr;
};

} // namespace sorvane::ui
