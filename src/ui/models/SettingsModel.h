#pragma once
// The settings page's logic: the choices of its drop-downs and menus (dictation keys, the two fixed
// shortcuts, microphones, retention), the conflict texts of shortcuts that failed to register, the
// correct-last row over the shortcut recorder, the speech model's disk use and management, the version line
// and its five clicks that show the developer options.

#include "app/shortcuts/GlobalShortcuts.h"
#include "app/stores/AppSettings.h"
#include "app/stores/HistoryStore.h"
#include "platform/AudioSystem.h"
#include "ui/models/ShortcutRecorder.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <deque>
#include <functional>

namespace sorvane::app {
class ASRService;
}

namespace sorvane::ui {

class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes it")
    Q_PROPERTY(QVariantList dictationKeyChoices READ dictationKeyChoices CONSTANT)
    Q_PROPERTY(QVariantList toggleChoices READ toggleChoices CONSTANT)
    Q_PROPERTY(QVariantList pasteChoices READ pasteChoices CONSTANT)
    Q_PROPERTY(QVariantList retentionChoices READ retentionChoices CONSTANT)
    Q_PROPERTY(QVariantList microphones READ microphones NOTIFY microphonesChanged)
    Q_PROPERTY(QString toggleDetail READ toggleDetail NOTIFY shortcutsChanged)
    // The start/stop shortcut is taken by another program (onboarding then offers another).
    Q_PROPERTY(bool toggleTaken READ toggleTaken NOTIFY shortcutsChanged)
    Q_PROPERTY(QString pasteDetail READ pasteDetail NOTIFY shortcutsChanged)
    Q_PROPERTY(QString correctDetail READ correctDetail NOTIFY shortcutsChanged)
    Q_PROPERTY(QString correctSymbol READ correctSymbol NOTIFY shortcutsChanged)
    Q_PROPERTY(sorvane::ui::ShortcutRecorder* recorder READ recorder CONSTANT)
    Q_PROPERTY(QString diskUsage READ diskUsage NOTIFY diskUsageChanged)
    Q_PROPERTY(QString historyCount READ historyCount NOTIFY historyChanged)
    Q_PROPERTY(bool historyEmpty READ historyEmpty NOTIFY historyChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(bool offline READ offline CONSTANT)

public:
    struct Inputs {
        app::AppSettings& settings;
        app::GlobalShortcuts& shortcuts;
        app::HistoryStore& history;
        platform::AudioSystem& audio;
        ShortcutRecorder& recorder;
        app::ASRService* asr = nullptr; // model management; none in tests of the rest
        QString version;                // "Sorvane 0.1.0 (1)"
        bool offline = false;
        std::function<void(const QUrl&)> openUrl;
        // "Reset…" of the developer options: onboarding again from the first step.
        std::function<void()> resetOnboarding;
    };
    using Clock = std::function<QDateTime()>;

    explicit SettingsModel(Inputs inputs, Clock clock = {}, QObject* parent = nullptr);
    ~SettingsModel() override;

    QVariantList dictationKeyChoices() const;
    QVariantList toggleChoices() const;
    QVariantList pasteChoices() const;
    QVariantList retentionChoices() const;
    QVariantList microphones() const { return microphones_; }
    QString toggleDetail() const;
    bool toggleTaken() const;
    QString pasteDetail() const;
    QString correctDetail() const;
    QString correctSymbol() const;
    ShortcutRecorder* recorder() const { return &in_.recorder; }
    QString diskUsage() const;
    QString historyCount() const;
    bool historyEmpty() const { return in_.history.count() == 0; }
    QString version() const { return in_.version; }
    bool offline() const { return in_.offline; }

    // Reads the input devices and the model's disk use again (when the page appears).
    Q_INVOKABLE void refresh();
    // A click on the version line; the fifth within 3 seconds turns the developer options on.
    Q_INVOKABLE void versionClicked();
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void showModelFolder();
    Q_INVOKABLE void redownloadModel();
    Q_INVOKABLE void deleteModel();
    // Download, or resume a paused download; pause a running one.
    Q_INVOKABLE void downloadModel();
    Q_INVOKABLE void pauseDownload();
    Q_INVOKABLE void resetOnboarding();

signals:
    void microphonesChanged();
    void shortcutsChanged();
    void diskUsageChanged();
    void historyChanged();

private:
    Inputs in_;
    Clock clock_;
    QVariantList microphones_;
    std::int64_t diskUsage_ = 0;
    std::deque<QDateTime> clicks_;
};

} // namespace sorvane::ui
