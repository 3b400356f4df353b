/*
 * Loads the user's preferences into fields when the object is built, then keeps fields, preference
 * store and observers in step. Construction picks the store, fills the fields from it without
 * signals, and then lets environment overrides pass through the ordinary setters, which write them
 * to the store. A typed setter hands its field, key and stored form to update(), which assigns,
 * writes and then signals; the input device and launch at login have their own paths. The
 * raw-value setters used by QML parse their text first and then call the typed setters, so storing
 * and signalling happen in one place. Loading does not touch the palette: a loaded appearance
 * shows only once applyAppearance() is called.
 */
#include "app/stores/AppSettings.h"

#include <algorithm>

#include "app/stores/StoredForm.h"
#include "core/settings/BrandMigration.h"
#include "platform/Log.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <climits>
#include <cmath>

namespace sorvane::app {

using core::KeyValueStore;

namespace {

// The enumerated preference at key by raw value; a missing key, another type or an unknown text
// gives the fallback.
template <typename E>
E enumerated(const KeyValueStore& store, const char* key, E fallback,
             std::optional<E> (*fromRawValue)(std::string_view)) {
    const auto value = store.value(key);
    // The type is checked first because get_ref throws when the JSON value is not a string.
    if (!value || !value->is_string()) return fallback;
    // The parser gets a view into the string held by value, so nothing is copied; value lives
    // until the result has been formed.
    return fromRawValue(value->get_ref<const std::string&>()).value_or(fallback);
}

// Reads a string preference and leaves the fallback to the caller. An empty stored string comes
// back as a value, so it differs from a missing key.
std::optional<std::string> text(const KeyValueStore& store, const char* key) {
    const auto value = store.value(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// The plain integer accessor: a number (truncated), anything else 0.
int integer(const KeyValueStore& store, const char* key) {
    const auto value = store.value(key);
    if (!value || !value->is_number()) return 0;
    // Truncation goes toward zero: 4.9 gives 4 and -4.9 gives -4. The range is checked on the
    // double, because casting one that does not fit an int is undefined.
    const double number = std::trunc(value->get<double>());
    // The negated comparison also catches NaN, for which every ordering comparison is false; NaN
    // therefore gives INT_MIN instead of reaching the cast.
    if (!(number >= INT_MIN)) return INT_MIN;
    // A stored 3000000000, for example, becomes 2147483647 where int has 32 bits.
    if (number > INT_MAX) return INT_MAX;
    return static_cast<int>(number);
}

// Reads the style from the binary value that setStyle writes. A missing key, a value of another
// JSON type, or bytes that do not decode give the default style.
core::StyleSettings storedStyle(const KeyValueStore& store) {
    const auto value = store.value(AppSettings::Keys::style);
    if (!value || !value->is_binary()) return {};
    const auto& bytes = value->get_binary();
    return core::StyleSettings::decode(std::string(bytes.begin(), bytes.end()))
        .value_or(core::StyleSettings());
}

// Passes the length explicitly, because a string_view need not end in a null character.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The palette that forces an appearance; none for system, which follows the desktop.
std::optional<QPalette> palette(core::Appearance appearance) {
    struct Colours {
        const char *window, *text, *base, *alternate, *button, *highlight, *highlightedText, *placeholder,
            *disabled, *link;
    };
    Colours c{};
    switch (appearance) {
    case core::Appearance::system:
        return std::nullopt;
    case core::Appearance::light:
        c = {"#efefef", "#000000", "#ffffff", "#f7f7f7", "#efefef",
             "#308cc6", "#ffffff", "#7f7f7f", "#bebebe", "#0000ff"};
        break;
    case core::Appearance::dark:
        c = {"#2b2b2b", "#f0f0f0", "#1e1e1e", "#262626", "#353535",
             "#2f6fb3", "#ffffff", "#8a8a8a", "#6e6e6e", "#6aa7f0"};
        break;
    }
    // Roles not set below keep what a default-constructed palette gives them.
    QPalette p;
    p.setColor(QPalette::Window, QColor(c.window));
    p.setColor(QPalette::WindowText, QColor(c.text));
    p.setColor(QPalette::Base, QColor(c.base));
    p.setColor(QPalette::AlternateBase, QColor(c.alternate));
    p.setColor(QPalette::ToolTipBase, QColor(c.base));
    p.setColor(QPalette::ToolTipText, QColor(c.text));
    p.setColor(QPalette::Text, QColor(c.text));
    p.setColor(QPalette::Button, QColor(c.button));
    p.setColor(QPalette::ButtonText, QColor(c.text));
    p.setColor(QPalette::BrightText, QColor("#ff0000"));
    p.setColor(QPalette::Highlight, QColor(c.highlight));
    p.setColor(QPalette::HighlightedText, QColor(c.highlightedText));
    p.setColor(QPalette::PlaceholderText, QColor(c.placeholder));
    p.setColor(QPalette::Link, QColor(c.link));
    // setColor without a group sets a role for all groups, so the disabled colours have to come
    // after the calls above, which would otherwise overwrite them.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(c.disabled));
    return p;
}

} // namespace

// The order of the three calls matters: load() dereferences the store that openStore() chooses,
// and it would overwrite the fields if the overrides were applied first. Signals emitted by the
// overrides reach nobody, since no one can connect before construction ends.
AppSettings::AppSettings(platform::UserDefaults& userDefaults, platform::LoginItem& loginItem,
                         InputDeviceLookup& devices, const core::AppPaths::Environment& environment,
                         QObject* parent)
    : QObject(parent), loginItem_(loginItem) {
    openStore(userDefaults, environment);
    load();
    applyOverrides(devices, environment);
}

AppSettings::~AppSettings() = default;

void AppSettings::openStore(platform::UserDefaults& userDefaults,
                            const core::AppPaths::Environment& environment) {
    // A suite (tests, diagnostics) is a store of its own: the former names' preferences never go there,
    // and neither when the suite cannot be opened and the standard store stands in.
    if (const auto suite = environment("SORVANE_DEFAULTS_SUITE")) {
        defaults_ = userDefaults.suite(*suite);
        if (!defaults_) defaults_ = userDefaults.standard();
        return;
    }
    defaults_ = userDefaults.standard();
    // Once the flag is set in the standard store, the former names' preferences are not read
    // again, so they cannot replace what the user has changed since.
    if (defaults_->boolean(std::string(core::BrandMigration::migratedFlag))) return;
    // One entry per former domain, in the order of legacyDomains, with an empty entry kept where a
    // domain gives no preferences.
    std::vector<std::optional<core::BrandMigration::Preferences>> legacy;
    for (const auto domain : core::BrandMigration::legacyDomains)
        legacy.push_back(userDefaults.persistentDomain(std::string(domain)));
    core::BrandMigration::migrateDefaults(legacy, *defaults_);
}

// Assigns the fields directly rather than through the setters, so loading writes nothing back and
// emits nothing. The fallbacks match the field initialisers in the class; keep the two in step
// when a default changes.
void AppSettings::load() {
    const KeyValueStore& store = *defaults_;
    dictationKey_ = enumerated(store, Keys::hotkey, core::DictationKeys::defaultKey, core::DictationKeys::fromRawValue);
    dictationKeyMode_ =
        enumerated(store, Keys::hotkeyMode, core::DictationKeyMode::hold, core::DictationKeyModes::fromRawValue);
    toggleShortcut_ = enumerated(store, Keys::toggleShortcut, core::GlobalShortcuts::defaultToggle,
                                 core::GlobalShortcuts::fromRawValue);
    pasteShortcut_ = enumerated(store, Keys::pasteShortcut, core::GlobalShortcuts::defaultPaste,
                                core::GlobalShortcuts::fromRawValue);
    // A missing key and text that is no recorded shortcut both end as no shortcut.
    if (const auto raw = text(store, Keys::correctShortcut))
        correctShortcut_ = core::RecordedShortcut::fromRawValue(*raw);
    learnFromCorrections_ = store.boolean(Keys::learnFromCorrections, true);
    sounds_ = store.boolean(Keys::sounds, true);
    muteMediaWhileDictating_ = store.boolean(Keys::muteMediaWhileDictating);
    appearance_ =
        enumerated(store, Keys::appearance, core::Appearance::system, core::Appearances::fromRawValue);
    automaticUpdates_ = store.boolean(Keys::automaticUpdates, true);
    showPillWhileIdle_ = store.boolean(Keys::showPillWhileIdle, false);
    inputDeviceUID_ = text(store, Keys::inputDeviceUID);
    historyRetention_ = enumerated(store, Keys::historyRetention, core::HistoryRetention::forever_,
                                   core::HistoryRetentions::fromRawValue);
    onboardingStep_ = integer(store, Keys::onboardingStep);
    onboardingDone_ = store.boolean(Keys::onboardingDone);
    developerMode_ = store.boolean(Keys::developerMode);
    style_ = storedStyle(store);
    // The id is kept as stored even if the catalogue does not know it. speechModel() resolves it
    // on each read, so loading does not lose the stored choice.
    if (const auto id = text(store, Keys::speechModel)) speechModel_ = *id;
    if (const auto language = text(store, Keys::speechLanguage)) speechLanguage_ = *language;
    // Comes from the login item, not the store, so there is no preference key for it.
    launchAtLogin_ = loginItem_.isEnabled();
}

// Both overrides go through setters and are therefore saved: they still hold at the next start
// without the variables. The device value is first looked up for its UID; if the lookup finds
// none, the text itself is used as the UID. For onboarding only the presence of the variable
// counts, so a value of "0" skips it too.
void AppSettings::applyOverrides(InputDeviceLookup& devices, const core::AppPaths::Environment& environment) {
    // An empty value names no device, so it counts as unset.
    if (const auto device = environment("SORVANE_INPUT_DEVICE"); device && !device->empty())
        setInputDeviceUID(devices.uid(*device).value_or(*device));
    if (environment("SORVANE_SKIP_ONBOARDING")) setOnboardingDone(true);
}

// The stored form is passed separately because it often differs from the field's type, such as an
// enum kept as text or a style kept as bytes. T is deduced from both field and value, so callers
// must pass exactly the field's type.
template <typename T>
void AppSettings::update(T& field, T value, const char* key, const nlohmann::json& stored,
                         void (AppSettings::*changed)()) {
    // Written back even when the value is the same; observers hear of real changes only.
    const bool differs = !(field == value);
    // The comparison has to come before this line, which replaces the old value and moves from the
    // new one.
    field = std::move(value);
    defaults_->setValue(key, stored);
    // Emitted last, so a directly connected slot already finds the new value in both the field and
    // the store.
    if (differs) emit(this->*changed)();
}

namespace {
// Builds a JSON string that owns its characters. enumerated() and text() accept only strings, so
// this is the form they can read back.
nlohmann::json raw(std::string_view rawValue) {
    return std::string(rawValue);
}
} // namespace

void AppSettings::setDictationKey(core::DictationKey key) {
    update(dictationKey_, key, Keys::hotkey, raw(core::DictationKeys::rawValue(key)), &AppSettings::dictationKeyChanged);
}

void AppSettings::setDictationKeyMode(core::DictationKeyMode mode) {
    update(dictationKeyMode_, mode, Keys::hotkeyMode, raw(core::DictationKeyModes::rawValue(mode)),
           &AppSettings::dictationKeyModeChanged);
}

void AppSettings::setToggleShortcut(core::GlobalShortcut shortcut) {
    update(toggleShortcut_, shortcut, Keys::toggleShortcut, raw(core::GlobalShortcuts::rawValue(shortcut)),
           &AppSettings::toggleShortcutChanged);
}

void AppSettings::setPasteShortcut(core::GlobalShortcut shortcut) {
    update(pasteShortcut_, shortcut, Keys::pasteShortcut, raw(core::GlobalShortcuts::rawValue(shortcut)),
           &AppSettings::pasteShortcutChanged);
}

void AppSettings::setCorrectShortcut(std::optional<core::RecordedShortcut> shortcut) {
    // None is stored as "off", not as a missing key.
    const std::string stored = shortcut ? shortcut->rawValue() : "off";
    // The text was made beforehand because the shortcut is moved away in this call.
    update(correctShortcut_, std::move(shortcut), Keys::correctShortcut, stored,
           &AppSettings::correctShortcutChanged);
}

void AppSettings::setLearnFromCorrections(bool on) {
    update(learnFromCorrections_, on, Keys::learnFromCorrections, on,
           &AppSettings::learnFromCorrectionsChanged);
}

void AppSettings::setSounds(bool on) {
    update(sounds_, on, Keys::sounds, on, &AppSettings::soundsChanged);
}

void AppSettings::setMuteMediaWhileDictating(bool on) {
    update(muteMediaWhileDictating_, on, Keys::muteMediaWhileDictating, on,
           &AppSettings::muteMediaWhileDictatingChanged);
}

void AppSettings::setAppearance(core::Appearance appearance) {
    update(appearance_, appearance, Keys::appearance, raw(core::Appearances::rawValue(appearance)),
           &AppSettings::appearanceChanged);
    // Runs even when the appearance did not change, and after appearanceChanged has been emitted.
    applyAppearance();
}

void AppSettings::setAutomaticUpdates(bool on) {
    update(automaticUpdates_, on, Keys::automaticUpdates, on, &AppSettings::automaticUpdatesChanged);
}

void AppSettings::setSpeechModelText(const QString& id) {
    const auto* model = core::ModelCatalogue::find(id.toStdString());
    if (!model) return;
    // Compares with the stored id, not the resolved model. If an unknown id is stored and reads as
    // the default, choosing the default still replaces it and emits the signal.
    update(speechModel_, std::string(model->id), Keys::speechModel, raw(model->id), &AppSettings::speechModelChanged);
}

void AppSettings::setSpeechLanguageText(const QString& language) {
    const std::string code = language.toStdString();
    // "auto" is named separately because its four letters fail the length test. "en" and "yue"
    // pass, while "EN", "e" and "en-US" do not; only the form is checked, so "zz" passes as well.
    const bool valid = code == "auto" || (code.size() >= 2 && code.size() <= 3 &&
                                          std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    if (!valid) return;
    update(speechLanguage_, code, Keys::speechLanguage, raw(code), &AppSettings::speechLanguageChanged);
}

void AppSettings::setShowPillWhileIdle(bool on) {
    update(showPillWhileIdle_, on, Keys::showPillWhileIdle, on, &AppSettings::showPillWhileIdleChanged);
}

// Does not use update(), which can only write a value, whereas none has to remove the key. It
// keeps the same order: compare, assign, store, signal.
void AppSettings::setInputDeviceUID(std::optional<std::string> uid) {
    const bool differs = uid != inputDeviceUID_;
    inputDeviceUID_ = std::move(uid);
    // None is no stored value at all: the system's default input.
    if (inputDeviceUID_)
        defaults_->setValue(Keys::inputDeviceUID, *inputDeviceUID_);
    else
        defaults_->remove(Keys::inputDeviceUID);
    if (differs) emit inputDeviceUIDChanged();
}

void AppSettings::setHistoryRetention(core::HistoryRetention retention) {
    update(historyRetention_, retention, Keys::historyRetention,
           raw(core::HistoryRetentions::rawValue(retention)), &AppSettings::historyRetentionChanged);
}

void AppSettings::setOnboardingStep(int step) {
    update(onboardingStep_, step, Keys::onboardingStep, step, &AppSettings::onboardingStepChanged);
}

void AppSettings::setOnboardingDone(bool done) {
    update(onboardingDone_, done, Keys::onboardingDone, done, &AppSettings::onboardingDoneChanged);
}

void AppSettings::setDeveloperMode(bool on) {
    update(developerMode_, on, Keys::developerMode, on, &AppSettings::developerModeChanged);
}

void AppSettings::setStyle(const core::StyleSettings& style) {
    // Stored as a binary value, not as text, because storedStyle() ignores any other type and
    // would load the default style.
    const std::string encoded = style.encoded();
    update(style_, style, Keys::style, nlohmann::json::binary({encoded.begin(), encoded.end()}),
           &AppSettings::styleChanged);
}

// Only a LoginItemError is caught; other exceptions pass to the caller before the mirror is
// refreshed.
void AppSettings::setLaunchAtLogin(bool on) {
    try {
        if (on)
            loginItem_.enable();
        else
            loginItem_.disable();
    } catch (const platform::LoginItemError& e) {
        platform::systemLog(QStringLiteral("Sorvane: launch at login: ") + QString::fromUtf8(e.what()));
    }
    // The entry itself decides, not the requested value. If enabling fails and the entry stays
    // absent, the result is false, equals the old mirror, and no signal is sent.
    const bool enabled = loginItem_.isEnabled();
    if (enabled == launchAtLogin_) return;
    launchAtLogin_ = enabled;
    emit launchAtLoginChanged();
}

void AppSettings::applyAppearance() const {
    // The cast gives null both when no application object exists and when it is a plain
    // QCoreApplication, which has no palette to set.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // A default-constructed palette hands the colours back to the desktop's theme.
    QGuiApplication::setPalette(palette(appearance_).value_or(QPalette()));
}

QString AppSettings::dictationKeyRawValue() const {
    return qt(core::DictationKeys::rawValue(dictationKey_));
}

void AppSettings::setDictationKeyRawValue(const QString& value) {
    if (const auto key = core::DictationKeys::fromRawValue(utf8(value))) setDictationKey(*key);
}

QString AppSettings::dictationKeyModeRawValue() const {
    return qt(core::DictationKeyModes::rawValue(dictationKeyMode_));
}

void AppSettings::setDictationKeyModeRawValue(const QString& value) {
    if (const auto mode = core::DictationKeyModes::fromRawValue(utf8(value))) setDictationKeyMode(*mode);
}

QString AppSettings::toggleShortcutRawValue() const {
    return qt(core::GlobalShortcuts::rawValue(toggleShortcut_));
}

void AppSettings::setToggleShortcutRawValue(const QString& value) {
    if (const auto shortcut = core::GlobalShortcuts::fromRawValue(utf8(value))) setToggleShortcut(*shortcut);
}

QString AppSettings::pasteShortcutRawValue() const {
    return qt(core::GlobalShortcuts::rawValue(pasteShortcut_));
}

void AppSettings::setPasteShortcutRawValue(const QString& value) {
    if (const auto shortcut = core::GlobalShortcuts::fromRawValue(utf8(value))) setPasteShortcut(*shortcut);
}

QString AppSettings::correctShortcutRawValue() const {
    return correctShortcut_ ? QString::fromStdString(correctShortcut_->rawValue()) : QStringLiteral("off");
}

void AppSettings::setCorrectShortcutRawValue(const QString& value) {
    const std::string text = utf8(value);
    // Text that GlobalShortcuts does not know gives an empty optional, which never equals off.
    // Unreadable text therefore leaves the current shortcut in place instead of clearing it.
    const auto shortcut = core::RecordedShortcut::fromRawValue(text);
    // "off" (or any raw value of off) clears it; other text that is no shortcut changes nothing.
    if (shortcut || core::GlobalShortcuts::fromRawValue(text) == core::GlobalShortcut::off)
        setCorrectShortcut(shortcut);
}

QString AppSettings::appearanceRawValue() const {
    return qt(core::Appearances::rawValue(appearance_));
}

// Going through setAppearance means a change from QML also updates the palette.
void AppSettings::setAppearanceRawValue(const QString& value) {
    if (const auto appearance = core::Appearances::fromRawValue(utf8(value))) setAppearance(*appearance);
}

QString AppSettings::historyRetentionRawValue() const {
    return qt(core::HistoryRetentions::rawValue(historyRetention_));
}

void AppSettings::setHistoryRetentionRawValue(const QString& value) {
    if (const auto retention = core::HistoryRetentions::fromRawValue(utf8(value)))
        setHistoryRetention(*retention);
}

QString AppSettings::inputDeviceUIDText() const {
    return inputDeviceUID_ ? QString::fromStdString(*inputDeviceUID_) : QString();
}

// Turns empty text into none, the reverse of inputDeviceUIDText(), so the key is removed rather
// than an empty UID stored.
void AppSettings::setInputDeviceUIDText(const QString& uid) {
    setInputDeviceUID(uid.isEmpty() ? std::nullopt : std::optional<std::string>(utf8(uid)));
}

QVariantMap AppSettings::styleMap() const {
    return StoredForm::map(style_.toJson());
}

// Turns the map into compact JSON text so that it passes through the same decoder as the stored
// bytes; setStyle then encodes the decoded settings anew, and the map's own text is not what gets
// stored.
void AppSettings::setStyleMap(const QVariantMap& map) {
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    if (const auto style = core::StyleSettings::decode(json.toStdString())) setStyle(*style);
}

} // namespace sorvane::app
