/*
 * Gathers the settings page's choices and status texts from the settings, shortcuts, history,
 * audio system and speech service, and forwards the page's commands to them. Most texts are worked
 * out when read, but the microphone list and the model's disk use are cached: refresh fills both,
 * and a model status change reads the disk use again. The speech service may be absent, in which
 * case the model commands do nothing. Shortcut texts depend on several objects at once, so one
 * shortcutsChanged signal covers them all.
 */
#include "ui/models/SettingsModel.h"

#include "app/audio/AudioDevices.h"
#include "app/speech/ASRService.h"
#include "ui/models/Texts.h"

#include <QDir>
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
    // The raw value is what the view hands back for a choice, the symbol is what it shows.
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
    connect(&in_.recorder, &ShortcutRecorder::recordingChanged, this, shortcuts);
    connect(&in_.recorder, &ShortcutRecorder::problemChanged, this, shortcuts);
    connect(&in_.history, &app::HistoryStore::entriesChanged, this, &SettingsModel::historyChanged);
    if (in_.asr)
        connect(in_.asr, &app::ASRService::modelStatusChanged, this, [this] {
            diskUsage_ = in_.asr->modelDiskUsage();
            // Emitted even when the byte count is the same, because the text also depends on the
            // model's state.
            emit diskUsageChanged();
        });
    // Fills the cached values before a view first reads them.
    refresh();
}

SettingsModel::~SettingsModel() = default;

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
    // The first row has an empty value and stands for following the system. With a default source
    // called "USB Mic" it reads "System Default (USB Mic)"; with no source, or one without a name,
    // "System Default (none)".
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
    // An empty failure text means there is no conflict to report, so the usual description shows.
    // toggleTaken makes the same test, so the two agree.
    const QString failed = in_.shortcuts.failureText(int(Action::toggleDictation));
    return failed.isEmpty() ? QStringLiteral("From any app, hands-free") : failed;
}

bool SettingsModel::toggleTaken() const {
    return !in_.shortcuts.failureText(int(Action::toggleDictation)).isEmpty();
}

QString SettingsModel::pasteDetail() const {
    const QString failed = in_.shortcuts.failureText(int(Action::pasteLast));
    return failed.isEmpty() ? QStringLiteral("Pastes it again where the cursor is") : failed;
}

QString SettingsModel::correctDetail() const {
    // The order matters. While recording, a refused combination replaces the instructions;
    // afterwards a remaining problem comes before a registration failure. The failure is looked up
    // only while a shortcut is set, so a row that is off never shows one.
    const QString problem = in_.recorder.problem();
    if (in_.recorder.recording())
        return problem.isEmpty() ? QStringLiteral("Press the keys. Esc cancels, Backspace turns it off")
                                 : problem;
    if (!problem.isEmpty()) return problem;
    if (in_.settings.correctShortcut()) {
        const QString failed = in_.shortcuts.failureText(int(Action::correctLast));
        if (!failed.isEmpty()) return failed;
    }
    return QStringLiteral("Fix it from any app; Sorvane learns the fix");
}

QString SettingsModel::correctSymbol() const {
    if (in_.recorder.recording()) return QStringLiteral("…");
    const auto& shortcut = in_.settings.correctShortcut();
    return shortcut ? qs(shortcut->symbol()) : QStringLiteral("Off");
}

QString SettingsModel::diskUsage() const {
    if (in_.offline) return QStringLiteral("Included in the offline edition");
    // Clamped before the cast, since a negative count would turn into a huge unsigned number.
    // Without a speech service the state is taken as ready.
    return texts::storedModels(std::uint64_t(std::max<std::int64_t>(diskUsage_, 0)),
                               in_.asr ? in_.asr->modelStatus().state : ipc::ModelStatus::State::ready);
}

QString SettingsModel::historyCount() const {
    return QString::number(in_.history.count()) + QStringLiteral(" dictations");
}

void SettingsModel::versionClicked() {
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    // Drops clicks older than 3 seconds from the front, where the oldest are. With clicks at 0, 1,
    // 2 and 2.5 seconds, a fifth at 3.0 still counts the first, which is exactly 3000 ms old, and
    // turns the options on. A fifth at 3.1 drops it and leaves four, so one more at 3.2 is needed.
    while (!clicks_.empty() && clicks_.front().msecsTo(now) > 3000)
        clicks_.pop_front();
    clicks_.push_back(now);
    if (clicks_.size() >= 5) {
        // Starts the count afresh, so later clicks need another five to reach the setting again.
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
    // Differs from deleteModel below only in the flag passed to the service.
    if (in_.asr) in_.asr->deleteModel(true);
}

void SettingsModel::deleteModel() {
    if (in_.asr) in_.asr->deleteModel(false);
}

void SettingsModel::downloadModel() {
    if (!in_.asr) return;
    // Only a paused download is resumed; every other state, a failed one included, goes through
    // retry.
    if (in_.asr->modelStatus().state == ipc::ModelStatus::State::paused)
        in_.asr->resumeDownload();
    else
        in_.asr->retry();
}

void SettingsModel::pauseDownload() {
    if (in_.asr) in_.asr->pauseDownload();
}

void SettingsModel::resetOnboarding() {
    // Nothing is reset here: the work is left to the function given in the inputs.
    if (in_.resetOnboarding) in_.resetOnboarding();
}

} // namespace sorvane::ui
