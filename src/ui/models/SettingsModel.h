#pragma once
// The settings page's logic: the choices of its drop-downs and menus (dictation keys, the two fixed
// shortcuts, microphones, retention), the conflict texts of shortcuts that failed to register, the
// correct-last shortcut recorder (it pauses the global shortcuts while it records, rejects weak or taken
// combinations with a beep and a message, Escape cancels, Backspace turns it off), the speech model's
// disk use and management, the version line and its five clicks that show the developer options.

#include "app/shortcuts/GlobalShortcuts.h"
#include "app/stores/AppSettings.h"
#include "app/stores/HistoryStore.h"
#include "platform/AudioSystem.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <deque>
#include <functional>

namespace sorvane::app {
class ASRService;
}

namespace sorvane::ui {

class SettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList dictationKeyChoices READ dictationKeyChoices CONSTANT)
    Q_PROPERTY(QVariantList toggleChoices READ toggleChoices CONSTANT)
    Q_PROPERTY(QVariantList pasteChoices READ pasteChoices CONSTANT)
    Q_PROPERTY(QVariantList retentionChoices READ retentionChoices CONSTANT)
    Q_PROPERTY(QVariantList microphones READ microphones NOTIFY microphonesChanged)
    Q_PROPERTY(QString toggleDetail READ toggleDetail NOTIFY shortcutsChanged)
    Q_PROPERTY(QString pasteDetail READ pasteDetail NOTIFY shortcutsChanged)
    Q_PROPERTY(QString correctDetail READ correctDetail NOTIFY shortcutsChanged)
    Q_PROPERTY(QString correctSymbol READ correctSymbol NOTIFY shortcutsChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY shortcutsChanged)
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
        app::ASRService* asr = nullptr; // model management; none in tests of the rest
        QString version;                // "Sorvane 0.1.0 (1)"
        bool offline = false;
        // The desktop's attention sound, and whether the recorder records (the key handling of the
        // windows lets every key through meanwhile).
        std::function<void()> beep;
        std::function<void(bool)> recordingChanged;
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
    QString pasteDetail() const;
    QString correctDetail() const;
    QString correctSymbol() const;
    bool recording() const { return recording_; }
    QString diskUsage() const;
    QString historyCount() const;
    bool historyEmpty() const { return in_.history.count() == 0; }
    QString version() const { return in_.version; }
    bool offline() const { return in_.offline; }

    // Reads the input devices and the model's disk use again (when the page appears).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopRecording();
    // A key pressed while recording: the X keysym of the unshifted key, Qt's modifiers and the key's
    // text. Gives whether the recorder took it.
    bool keyPressed(std::uint32_t keysym, Qt::KeyboardModifiers modifiers, const QString& text);
    // The same from QML, with Qt's key code (the keysym is derived for letters, digits, F-keys and the
    // keys the recorder names).
    Q_INVOKABLE bool keyPressedQt(int key, int modifiers, const QString& text);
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

    // Qt's key code as the X keysym of the unshifted key; 0 when unknown.
    static std::uint32_t keysymOf(int key);

signals:
    void microphonesChanged();
    void shortcutsChanged();
    void diskUsageChanged();
    void historyChanged();

private:
    void setRecording(bool on);

    Inputs in_;
    Clock clock_;
    QVariantList microphones_;
    std::int64_t diskUsage_ = 0;
    bool recording_ = false;
    QString problem_;
    std::deque<QDateTime> clicks_;
};

} // namespace sorvane::ui
