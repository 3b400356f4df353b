#include "ui/models/SettingsModel.h"

#include "app/audio/AudioDevices.h"
#include "app/speech/ASRService.h"
#include "platform/KeyTable.h"

#include <QDir>
#include <QLocale>
#include <QUrl>

namespace sorvane::ui {

namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QVariantMap choice(const QString& value, const QString& title) {
    return {{"value", value}, {"title", title}};
}

template <typename Choices>
QVariantList shortcutChoices(const Choices& choices) {
    QVariantList list;
    for (const auto shortcut : choices)
        list << choice(qs(core::GlobalShortcuts::rawValue(shortcut)),
                       qs(core::GlobalShortcuts::symbol(shortcut)));
    return list;
}

using Action = core::GlobalShortcuts::Action;

} // namespace

SettingsModel::SettingsModel(Inputs inputs, Clock clock, QObject* parent)
    : QObject(parent), in_(std::move(inputs)), clock_(std::move(clock)) {
    const auto shortcuts = [this] { emit shortcutsChanged(); };
    connect(&in_.shortcuts, &app::GlobalShortcuts::failedChanged, this, shortcuts);
    connect(&in_.settings, &app::AppSettings::toggleShortcutChanged, this, shortcuts);
    connect(&in_.settings, &app::AppSettings::pasteShortcutChanged, this, shortcuts);
    connect(&in_.settings, &app::AppSettings::correctShortcutChanged, this, shortcuts);
    connect(&in_.history, &app::HistoryStore::entriesChanged, this, &SettingsModel::historyChanged);
    if (in_.asr)
        connect(in_.asr, &app::ASRService::modelStatusChanged, this, [this] {
            diskUsage_ = in_.asr->modelDiskUsage();
            emit diskUsageChanged();
        });
    refresh();
}

SettingsModel::~SettingsModel() {
    stopRecording();
}

QVariantList SettingsModel::dictationKeyChoices() const {
    QVariantList list;
    for (const auto key : core::DictationKeys::allCases)
        list << choice(qs(core::DictationKeys::rawValue(key)), qs(core::DictationKeys::label(key)));
    return list;
}

QVariantList SettingsModel::toggleChoices() const {
    return shortcutChoices(core::GlobalShortcuts::toggleChoices);
}
QVariantList SettingsModel::pasteChoices() const {
    return shortcutChoices(core::GlobalShortcuts::pasteChoices);
}

QVariantList SettingsModel::retentionChoices() const {
    return {choice("off", "Don't keep history"), choice("week", "7 days"), choice("month", "30 days"),
            choice("forever", "Forever")};
}

void SettingsModel::refresh() {
    microphones_.clear();
    const auto fallback = in_.audio.defaultSource();
    microphones_ << choice(
        {}, QStringLiteral("System Default (") +
                (fallback && !fallback->name.empty() ? qs(fallback->name) : QStringLiteral("none")) + u')');
    for (const auto& device : app::AudioDevices::inputs(in_.audio))
        microphones_ << choice(qs(device.uid), qs(device.name));
    emit microphonesChanged();
    diskUsage_ = in_.asr ? in_.asr->modelDiskUsage() : 0;
    emit diskUsageChanged();
}

QString SettingsModel::toggleDetail() const {
    const QString failed = in_.shortcuts.failureText(int(Action::toggleDictation));
    return failed.isEmpty() ? QStringLiteral("From any app, hands-free") : failed;
}

QString SettingsModel::pasteDetail() const {
    const QString failed = in_.shortcuts.failureText(int(Action::pasteLast));
    return failed.isEmpty() ? QStringLiteral("Pastes it again where the cursor is") : failed;
}

QString SettingsModel::correctDetail() const {
    if (recording_)
        return problem_.isEmpty() ? QStringLiteral("Press the keys. Esc cancels, Backspace turns it off")
                                  : problem_;
    if (!problem_.isEmpty()) return problem_;
    if (in_.settings.correctShortcut()) {
        const QString failed = in_.shortcuts.failureText(int(Action::correctLast));
        if (!failed.isEmpty()) return failed;
    }
    return QStringLiteral("Fix it from any app; Sorvane learns the fix");
}

QString SettingsModel::correctSymbol() const {
    if (recording_) return QStringLiteral("…");
    const auto& shortcut = in_.settings.correctShortcut();
    return shortcut ? qs(shortcut->symbol()) : QStringLiteral("Off");
}

QString SettingsModel::diskUsage() const {
    if (in_.offline) return QStringLiteral("Included in the offline edition");
    return QLocale().formattedDataSize(diskUsage_) + QStringLiteral(" stored on this computer");
}

QString SettingsModel::historyCount() const {
    return QString::number(in_.history.count()) + QStringLiteral(" dictations");
}

void SettingsModel::setRecording(bool on) {
    if (on == recording_) return;
    recording_ = on;
    in_.shortcuts.setPaused(on);
    if (in_.recordingChanged) in_.recordingChanged(on);
    emit shortcutsChanged();
}

void SettingsModel::startRecording() {
    if (recording_) return;
    problem_.clear();
    setRecording(true);
}

void SettingsModel::stopRecording() {
    setRecording(false);
}

bool SettingsModel::keyPressed(std::uint32_t keysym, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (!recording_) return false;
    std::uint32_t bits = 0;
    if (modifiers & Qt::ControlModifier) bits |= core::ModifierBits::control;
    if (modifiers & Qt::AltModifier) bits |= core::ModifierBits::option;
    if (modifiers & Qt::ShiftModifier) bits |= core::ModifierBits::shift;
    if (modifiers & Qt::MetaModifier) bits |= core::ModifierBits::command;
    const auto code = platform::KeyTable::keyCode(keysym);
    if (bits == 0 && code == core::KeyCodes::escape) {
        stopRecording();
        return true;
    }
    if (bits == 0 && (code == core::KeyCodes::deleteBackward || code == core::KeyCodes::deleteForward)) {
        in_.settings.setCorrectShortcut(std::nullopt);
        problem_.clear();
        stopRecording();
        return true;
    }
    if (!code) return true; // a modifier alone, or a key no shortcut can use: keep listening
    const std::optional<std::string> character =
        text.isEmpty() || text.at(0).isSpace() || text.at(0).category() == QChar::Other_Control
            ? std::nullopt
            : std::optional(text.toLower().toStdString());
    const core::RecordedShortcut shortcut(*code, bits, core::RecordedShortcut::keyName(*code, character));
    const auto problem = shortcut.problem({{"Start/stop dictation", in_.settings.toggleShortcut()},
                                           {"Paste last transcript", in_.settings.pasteShortcut()}});
    if (problem) {
        problem_ = QString::fromStdString(*problem);
        if (in_.beep) in_.beep();
        emit shortcutsChanged();
        return true;
    }
    problem_.clear();
    in_.settings.setCorrectShortcut(shortcut);
    stopRecording();
    return true;
}

std::uint32_t SettingsModel::keysymOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::uint32_t('a' + (key - Qt::Key_A));
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space) return std::uint32_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 0xFFBE + std::uint32_t(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape:
        return 0xFF1B;
    case Qt::Key_Backspace:
        return 0xFF08;
    case Qt::Key_Delete:
        return 0xFFFF;
    case Qt::Key_Return:
        return 0xFF0D;
    case Qt::Key_Tab:
        return 0xFF09;
    default:
        return 0;
    }
}

bool SettingsModel::keyPressedQt(int key, int modifiers, const QString& text) {
    return keyPressed(keysymOf(key), Qt::KeyboardModifiers(modifiers), text);
}

void SettingsModel::versionClicked() {
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    while (!clicks_.empty() && clicks_.front().msecsTo(now) > 3000)
        clicks_.pop_front();
    clicks_.push_back(now);
    if (clicks_.size() >= 5) {
        clicks_.clear();
        in_.settings.setDeveloperMode(true);
    }
}

void SettingsModel::clearHistory() {
    in_.history.clear();
}

void SettingsModel::showModelFolder() {
    if (in_.asr && in_.openUrl)
        in_.openUrl(QUrl::fromLocalFile(QString::fromStdString(in_.asr->modelsDir().string())));
}

void SettingsModel::redownloadModel() {
    if (in_.asr) in_.asr->deleteModel(true);
}

void SettingsModel::deleteModel() {
    if (in_.asr) in_.asr->deleteModel(false);
}

void SettingsModel::downloadModel() {
    if (!in_.asr) return;
    if (in_.asr->modelStatus().state == ipc::ModelStatus::State::paused)
        in_.asr->resumeDownload();
    else
        in_.asr->retry();
}

void SettingsModel::pauseDownload() {
    if (in_.asr) in_.asr->pauseDownload();
}

void SettingsModel::resetOnboarding() {
    in_.settings.setOnboardingStep(0);
    in_.settings.setOnboardingDone(false);
    if (in_.resetOnboarding) in_.resetOnboarding();
}

} // namespace sorvane::ui
