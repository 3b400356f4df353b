#pragma once
// The one store of the user's preferences. It chooses the preference store once (a named suite from
// SORVANE_DEFAULTS_SUITE, else the application's own, after migrating the former names'
// preferences), loads every preference, applies the environment overrides, and exposes each
// preference as a property that is written back the moment it is set. Launch at login is not stored:
// it mirrors the desktop's autostart entry.
//
// The application creates the one instance and hands it to whoever needs it. To QML the
// enumerated preferences are their raw values ("rightControl", "week").

#include "app/stores/InputDeviceLookup.h"
#include "core/settings/AppPaths.h"
#include "core/settings/DictationKey.h"
#include "core/settings/KeyValueStore.h"
#include "core/settings/Preferences.h"
#include "core/settings/Shortcuts.h"
#include "core/settings/StyleSettings.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"

#include "core/speech/ModelCatalogue.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <string>

namespace sorvane::app {

class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString dictationKey READ dictationKeyRawValue WRITE setDictationKeyRawValue NOTIFY dictationKeyChanged)
    Q_PROPERTY(
        QString dictationKeyMode READ dictationKeyModeRawValue WRITE setDictationKeyModeRawValue NOTIFY dictationKeyModeChanged)
    Q_PROPERTY(QString toggleShortcut READ toggleShortcutRawValue WRITE setToggleShortcutRawValue NOTIFY
                   toggleShortcutChanged)
    Q_PROPERTY(QString pasteShortcut READ pasteShortcutRawValue WRITE setPasteShortcutRawValue NOTIFY
                   pasteShortcutChanged)
    // The recorded shortcut's raw value, or "off" for none.
    Q_PROPERTY(QString correctShortcut READ correctShortcutRawValue WRITE setCorrectShortcutRawValue NOTIFY
                   correctShortcutChanged)
    Q_PROPERTY(bool learnFromCorrections READ learnFromCorrections WRITE setLearnFromCorrections NOTIFY
                   learnFromCorrectionsChanged)
    Q_PROPERTY(bool sounds READ sounds WRITE setSounds NOTIFY soundsChanged)
    Q_PROPERTY(bool muteMediaWhileDictating READ muteMediaWhileDictating WRITE setMuteMediaWhileDictating
                   NOTIFY muteMediaWhileDictatingChanged)
    Q_PROPERTY(
        QString appearance READ appearanceRawValue WRITE setAppearanceRawValue NOTIFY appearanceChanged)
    Q_PROPERTY(
        bool automaticUpdates READ automaticUpdates WRITE setAutomaticUpdates NOTIFY automaticUpdatesChanged)
    Q_PROPERTY(bool showPillWhileIdle READ showPillWhileIdle WRITE setShowPillWhileIdle NOTIFY
                   showPillWhileIdleChanged)
    // The device's UID, or empty for the system's default input.
    Q_PROPERTY(QString inputDeviceUID READ inputDeviceUIDText WRITE setInputDeviceUIDText NOTIFY
                   inputDeviceUIDChanged)
    Q_PROPERTY(QString historyRetention READ historyRetentionRawValue WRITE setHistoryRetentionRawValue NOTIFY
                   historyRetentionChanged)
    Q_PROPERTY(int onboardingStep READ onboardingStep WRITE setOnboardingStep NOTIFY onboardingStepChanged)
    Q_PROPERTY(bool onboardingDone READ onboardingDone WRITE setOnboardingDone NOTIFY onboardingDoneChanged)
    Q_PROPERTY(bool developerMode READ developerMode WRITE setDeveloperMode NOTIFY developerModeChanged)
    // The stored form of the style settings as a map ("removeFillers", …, "tones", "assigned").
    Q_PROPERTY(QVariantMap style READ styleMap WRITE setStyleMap NOTIFY styleChanged)
    // The chosen speech model's catalogue id, and the spoken language ("auto" or a two-letter code).
    Q_PROPERTY(QString speechModel READ speechModelText WRITE setSpeechModelText NOTIFY speechModelChanged)
    Q_PROPERTY(QString speechLanguage READ speechLanguageText WRITE setSpeechLanguageText NOTIFY
                   speechLanguageChanged)
    // Mirrors the autostart entry; change it with setLaunchAtLogin().
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)

public:
    // The preference keys.
    struct Keys {
        static constexpr const char* hotkey = "hotkey";
        static constexpr const char* hotkeyMode = "hotkeyMode";
        static constexpr const char* toggleShortcut = "toggleShortcut";
        static constexpr const char* pasteShortcut = "pasteShortcut";
        static constexpr const char* correctShortcut = "correctShortcut";
        static constexpr const char* learnFromCorrections = "learnFromCorrections";
        static constexpr const char* sounds = "sounds";
        static constexpr const char* muteMediaWhileDictating = "muteMediaWhileDictating";
        static constexpr const char* appearance = "appearance";
        static constexpr const char* automaticUpdates = "automaticUpdates";
        static constexpr const char* showPillWhileIdle = "showPillWhileIdle";
        static constexpr const char* inputDeviceUID = "inputDeviceUID";
        static constexpr const char* historyRetention = "historyRetention";
        static constexpr const char* onboardingStep = "onboardingStep";
        static constexpr const char* onboardingDone = "onboardingDone";
        static constexpr const char* developerMode = "developerMode";
        static constexpr const char* style = "style";
        static constexpr const char* speechModel = "speechModel";
        static constexpr const char* speechLanguage = "speechLanguage";
    };

    // userDefaults and devices are used during construction only; loginItem must outlive the settings.
    // environment answers SORVANE_DEFAULTS_SUITE, SORVANE_INPUT_DEVICE and SORVANE_SKIP_ONBOARDING.
    AppSettings(platform::UserDefaults& userDefaults, platform::LoginItem& loginItem,
                InputDeviceLookup& devices, const core::AppPaths::Environment& environment,
                QObject* parent = nullptr);
    ~AppSettings() override;

    // The preference store in use; the media muter keeps its flag there too.
    core::KeyValueStore& defaults() const { return *defaults_; }

    core::DictationKey dictationKey() const { return dictationKey_; }
    void setDictationKey(core::DictationKey key);
    core::DictationKeyMode dictationKeyMode() const { return dictationKeyMode_; }
    void setDictationKeyMode(core::DictationKeyMode mode);
    core::GlobalShortcut toggleShortcut() const { return toggleShortcut_; }
    void setToggleShortcut(core::GlobalShortcut shortcut);
    core::GlobalShortcut pasteShortcut() const { return pasteShortcut_; }
    void setPasteShortcut(core::GlobalShortcut shortcut);
    const std::optional<core::RecordedShortcut>& correctShortcut() const { return correctShortcut_; }
    void setCorrectShortcut(std::optional<core::RecordedShortcut> shortcut);
    bool learnFromCorrections() const { return learnFromCorrections_; }
    void setLearnFromCorrections(bool on);
    bool sounds() const { return sounds_; }
    void setSounds(bool on);
    bool muteMediaWhileDictating() const { return muteMediaWhileDictating_; }
    void setMuteMediaWhileDictating(bool on);
    core::Appearance appearance() const { return appearance_; }
    // Writes it back and applies it.
    void setAppearance(core::Appearance appearance);
    bool automaticUpdates() const { return automaticUpdates_; }
    void setAutomaticUpdates(bool on);
    bool showPillWhileIdle() const { return showPillWhileIdle_; }
    void setShowPillWhileIdle(bool on);
    const std::optional<std::string>& inputDeviceUID() const { return inputDeviceUID_; }
    // None removes the key: the system's default input.
    void setInputDeviceUID(std::optional<std::string> uid);
    core::HistoryRetention historyRetention() const { return historyRetention_; }
    void setHistoryRetention(core::HistoryRetention retention);
    int onboardingStep() const { return onboardingStep_; }
    void setOnboardingStep(int step);
    bool onboardingDone() const { return onboardingDone_; }
    void setOnboardingDone(bool done);
    bool developerMode() const { return developerMode_; }
    void setDeveloperMode(bool on);
    const core::StyleSettings& style() const { return style_; }
    void setStyle(const core::StyleSettings& style);
    bool launchAtLogin() const { return launchAtLogin_; }

    // Adds or removes the autostart entry; a failure is logged ("Sorvane: launch at login: …"). In
    // every case launchAtLogin is then read back from the entry.
    Q_INVOKABLE void setLaunchAtLogin(bool on);
    // Sets the application's palette from appearance: system follows the desktop, light and dark force
    // one. Does nothing before the GUI application exists.
    Q_INVOKABLE void applyAppearance() const;

    // The raw-value faces of the properties (QML). A text that is no raw value changes nothing.
    QString dictationKeyRawValue() const;
    void setDictationKeyRawValue(const QString& raw);
    QString dictationKeyModeRawValue() const;
    void setDictationKeyModeRawValue(const QString& raw);
    QString toggleShortcutRawValue() const;
    void setToggleShortcutRawValue(const QString& raw);
    QString pasteShortcutRawValue() const;
    void setPasteShortcutRawValue(const QString& raw);
    QString correctShortcutRawValue() const;
    void setCorrectShortcutRawValue(const QString& raw);
    QString appearanceRawValue() const;
    void setAppearanceRawValue(const QString& raw);
    QString historyRetentionRawValue() const;
    void setHistoryRetentionRawValue(const QString& raw);
    QString inputDeviceUIDText() const;
    void setInputDeviceUIDText(const QString& uid);
    QVariantMap styleMap() const;
    // A map that does not decode as style settings changes nothing.
    void setStyleMap(const QVariantMap& map);
    // An id the catalogue does not know (stored by a later version) reads as the default model.
    const core::SpeechModel& speechModel() const { return core::ModelCatalogue::orDefault(speechModel_); }
    QString speechModelText() const { return QString::fromUtf8(speechModel().id.data(), qsizetype(speechModel().id.size())); }
    // An unknown id changes nothing.
    void setSpeechModelText(const QString& id);
    const std::string& speechLanguage() const { return speechLanguage_; }
    QString speechLanguageText() const { return QString::fromStdString(speechLanguage_); }
    // "auto", or two to three lower-case letters; anything else changes nothing.
    void setSpeechLanguageText(const QString& language);

signals:
    void dictationKeyChanged();
    void dictationKeyModeChanged();
    void toggleShortcutChanged();
    void pasteShortcutChanged();
    void correctShortcutChanged();
    void learnFromCorrectionsChanged();
    void soundsChanged();
    void muteMediaWhileDictatingChanged();
    void appearanceChanged();
    void automaticUpdatesChanged();
    void showPillWhileIdleChanged();
    void inputDeviceUIDChanged();
    void historyRetentionChanged();
    void onboardingStepChanged();
    void onboardingDoneChanged();
    void developerModeChanged();
    void styleChanged();
    void speechModelChanged();
    void speechLanguageChanged();
    void launchAtLoginChanged();

private:
    void openStore(platform::UserDefaults& userDefaults, const core::AppPaths::Environment& environment);
    void load();
    void applyOverrides(InputDeviceLookup& devices, const core::AppPaths::Environment& environment);
    // Sets the field, writes the stored form under key, and emits changed when the value differs.
    template <typename T>
    void update(T& field, T value, const char* key, const nlohmann::json& stored,
                void (AppSettings::*changed)());

    std::unique_ptr<core::KeyValueStore> defaults_;
    platform::LoginItem& loginItem_;

    core::DictationKey dictationKey_ = core::DictationKeys::defaultKey;
    core::DictationKeyMode dictationKeyMode_ = core::DictationKeyMode::hold;
    core::GlobalShortcut toggleShortcut_ = core::GlobalShortcuts::defaultToggle;
    core::GlobalShortcut pasteShortcut_ = core::GlobalShortcuts::defaultPaste;
    std::optional<core::RecordedShortcut> correctShortcut_;
    bool learnFromCorrections_ = true;
    bool sounds_ = true;
    bool muteMediaWhileDictating_ = false;
    core::Appearance appearance_ = core::Appearance::system;
    bool automaticUpdates_ = true;
    bool showPillWhileIdle_ = false;
    std::optional<std::string> inputDeviceUID_;
    core::HistoryRetention historyRetention_ = core::HistoryRetention::forever_;
    int onboardingStep_ = 0;
    bool onboardingDone_ = false;
    bool developerMode_ = false;
    core::StyleSettings style_;
    std::string speechModel_{core::ModelCatalogue::defaultId};
    std::string speechLanguage_ = "auto";
    bool launchAtLogin_ = false;
};

} // namespace sorvane::app
