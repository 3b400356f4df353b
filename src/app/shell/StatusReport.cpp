#include "app/shell/StatusReport.h"

#include "app/shell/Application.h"
#include "core/settings/Shortcuts.h"
#include "core/update/UpdatePresentation.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaObject>
#include <QSaveFile>

namespace sorvane::app {

namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString joined(const std::vector<std::int32_t>& numbers) {
    QStringList parts;
    for (const auto n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char(' '));
}

QString styleTones(const core::StyleSettings& style) {
    QStringList parts;
    for (const auto category : core::AppCategories::allCases)
        parts << text(core::AppCategories::rawValue(category)) + QLatin1Char('=') +
                     text(text::Tones::rawValue(style.tone(category)));
    return parts.join(QLatin1Char(' '));
}

QString styleRules(const core::StyleSettings& style) {
    QStringList on;
    if (style.removeFillers) on << QStringLiteral("fillers");
    if (style.fixBacktracking) on << QStringLiteral("backtracking");
    if (style.formatLists) on << QStringLiteral("lists");
    if (style.emoji) on << QStringLiteral("emoji");
    return on.join(QLatin1Char(' '));
}

QString learnedList(const core::LearnedCorrections& learned) {
    QStringList parts;
    for (const auto& entry : learned.entries)
        parts << QString::fromStdString(entry.heard) + QStringLiteral(" \u2192 ") +
                     QString::fromStdString(entry.written);
    return parts.join(QStringLiteral(" | "));
}

} // namespace

StatusReport::StatusReport(Application& model, QString path, QObject* parent)
    : QObject(parent), model_(model), path_(std::move(path)) {
    const auto watch = [this](QObject* object) {
        const QMetaObject* meta = object->metaObject();
        const int slot = metaObject()->indexOfSlot("schedule()");
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
                QMetaObject::connect(object, i, this, slot);
        }
    };
    // Every parameterless signal of the nine observed objects announces a change the file may show.
    watch(&model_.asr());
    watch(&model_.dictation());
    watch(&model_.history());
    watch(&model_.rules());
    watch(&model_.learned());
    watch(&model_.shortcuts());
    watch(&model_.updates());
    watch(&model_.settings());
    watch(&model_);
    write();
}

void StatusReport::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    // After the announced change has taken effect, and once for a burst of changes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            scheduled_ = false;
            write();
        },
        Qt::QueuedConnection);
}

void StatusReport::write() {
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(fields(model_)).toJson(QJsonDocument::Compact));
    file.commit();
}

QJsonObject StatusReport::fields(Application& model) {
    AppSettings& settings = model.settings();
    ASRService& asr = model.asr();
    DictationController& dictation = model.dictation();
    UpdateController& updates = model.updates();
    const ipc::ModelStatus& status = asr.modelStatus();
    const QString dictationText = QString::fromStdString(dictation.state().describe());
    const core::UpdatePresentation presentation = updates.presentation();
    const auto& correct = settings.correctShortcut();

    QJsonObject o;
    o["model"] = text(ipc::ModelStatus::rawValue(status.state));
    o["modelMessage"] = QString::fromStdString(status.message.value_or(""));
    o["restarts"] = asr.restartCount();
    o["dictation"] = dictationText;
    o["hotkey"] = model.hotkeyActive();
    o["lastTranscript"] = dictation.lastTranscriptText();
    o["lastOutcome"] = dictation.lastOutcome().value_or(QString());
    o["lastStyle"] = dictation.lastStyle().value_or(QString());
    o["lastSoftBreaks"] = joined(asr.lastSoftBreaks());
    o["styleTones"] = styleTones(settings.style());
    o["styleRules"] = styleRules(settings.style());
    o["history"] = static_cast<qint64>(model.history().entries().size());
    o["dictionaryCount"] = static_cast<qint64>(model.rules().rules().dictionary.size());
    o["snippetCount"] = static_cast<qint64>(model.rules().rules().snippets.size());
    o["onboardingDone"] = settings.onboardingDone();
    o["appearance"] = settings.appearanceRawValue();
    o["hotkeyKey"] = settings.dictationKeyRawValue();
    o["hotkeyMode"] = settings.dictationKeyModeRawValue();
    o["toggleShortcut"] = settings.toggleShortcutRawValue();
    o["pasteShortcut"] = settings.pasteShortcutRawValue();
    o["shortcutsRegistered"] = model.shortcuts().failed().empty();
    o["retention"] = settings.historyRetentionRawValue();
    o["idlePill"] = settings.showPillWhileIdle();
    o["inputDevice"] = QString::fromStdString(settings.inputDeviceUID().value_or(""));
    o["launchAtLogin"] = settings.launchAtLogin();
    o["dockIcon"] = model.dockIcon();
    o["developerMode"] = settings.developerMode();
    o["sounds"] = settings.sounds();
    o["muteMedia"] = settings.muteMediaWhileDictating();
    o["soundsPlayed"] = dictation.soundsPlayed();
    o["pasteLastCalls"] = dictation.pasteLastCalls();
    o["recordingDevice"] = QString::fromStdString(dictation.recordingDevice().value_or(""));
    o["audioRestarts"] = dictation.recorder().restarts();
    o["appVersion"] = updates.currentVersion();
    o["edition"] = updates.editionText();
    o["automaticUpdates"] = settings.automaticUpdates();
    o["updateState"] = updates.stateText();
    o["updateMenu"] = QString::fromStdString(presentation.menuTitle);
    o["updateVersionRow"] = QString::fromStdString(presentation.versionRow);
    o["updateDot"] = presentation.showsDot;
    o["updatePendingChanges"] = updates.pendingChanges().join(QStringLiteral(" | "));
    o["learnFromCorrections"] = settings.learnFromCorrections();
    o["correctShortcut"] = correct ? QString::fromStdString(correct->rawValue()) : QStringLiteral("off");
    o["correctShortcutSymbol"] = correct ? QString::fromStdString(correct->symbol()) : QStringLiteral("Off");
    o["learned"] = learnedList(model.learned().learned());
    o["pill"] = dictationText;
    return o;
}

namespace TestCommands {

std::optional<QString> statusPath() {
    if (!qEnvironmentVariableIsSet("SORVANE_STATUS_FILE")) return std::nullopt;
    return qEnvironmentVariable("SORVANE_STATUS_FILE");
}

void run(Application& model, const QString& statusFile) {
    const QString commandFile = statusFile + QStringLiteral(".cmd");
    const QString claimed = commandFile + QStringLiteral(".taken");
    QFile::remove(claimed);
    if (!QFile::rename(commandFile, claimed)) return;
    QFile file(claimed);
    if (file.open(QIODevice::ReadOnly)) {
        const QString content = QString::fromUtf8(file.readAll());
        file.close();
        for (const QString& line : content.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            execute(model, line);
    }
    QFile::remove(claimed);
}

QStringList fields(const QString& line) {
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    if (space < 0) return {QString()};
    QStringList out;
    for (const QString& piece : line.mid(space + 1).split(QLatin1Char('|')))
        out << piece.trimmed();
    return out;
}

void execute(Application& model, const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return;
    const QString& command = words.front();
    const QString& last = words.back();
    const QString rest = line.mid(line.indexOf(command) + command.size() + 1);
    AppSettings& settings = model.settings();
    DictationController& dictation = model.dictation();

    if (command == "crash-worker") {
        model.asr().workerDied(QStringLiteral("simulated crash"));
    } else if (command == "open-main") {
        model.showMain(MainSection::home);
    } else if (command == "open-settings") {
        model.showMain(MainSection::settings);
    } else if (command == "open-about") {
        model.showMain(MainSection::about);
    } else if (command == "open-onboarding") {
        model.showOnboarding();
    } else if (command == "onboarding-step") {
        bool ok = false;
        const int step = last.toInt(&ok);
        settings.setOnboardingStep(ok ? step : 0);
    } else if (command == "appearance") {
        settings.setAppearance(
            core::Appearances::fromRawValue(last.toStdString()).value_or(core::Appearance::system));
    } else if (command == "hotkey-mode") {
        settings.setDictationKeyMode(last == "toggle" ? core::DictationKeyMode::toggle : core::DictationKeyMode::hold);
    } else if (command == "reset-onboarding") {
        settings.setOnboardingStep(0);
        settings.setOnboardingDone(false);
        if (WindowHost* windows = model.windowHost()) windows->close(AppWindow::main);
        model.showOnboarding();
    } else if (command == "audio-config-change") {
        AudioRecorder& recorder = dictation.recorder();
        recorder.setSimulateLostInput(last == "lost");
        if (recorder.hasEngine())
            QMetaObject::invokeMethod(
                &recorder, [&recorder] { recorder.configurationChanged(); }, Qt::QueuedConnection);
    } else if (command == "rules-add-word") {
        const QStringList f = fields(line);
        core::DictionaryEntry entry;
        entry.word = f.value(0).toStdString();
        if (f.size() > 1) {
            for (const QString& piece : f[1].split(QLatin1Char(',')))
                if (!piece.trimmed().isEmpty()) entry.soundsLike.push_back(piece.trimmed().toStdString());
        }
        core::TextRules rules = model.rules().rules();
        rules.save(entry);
        model.rules().setRules(std::move(rules));
        model.rules().persist();
    } else if (command == "rules-add-snippet") {
        const QStringList f = fields(line);
        if (f.size() == 2) {
            core::Snippet snippet;
            snippet.cue = f[0].toStdString();
            snippet.expansion = f[1].toStdString();
            model.rules().save(snippet);
        }
    } else if (command == "rules-import") {
        try {
            model.rules().importFrom(rest.toStdString());
        } catch (const std::exception&) {
            // An import file that cannot be read or decoded is ignored.
        }
    } else if (command == "style-app") {
        if (words.size() == 3) {
            core::StyleSettings style = settings.style();
            style.assign(
                words[1].toStdString(),
                core::AppCategories::fromRawValue(words[2].toStdString()).value_or(core::AppCategory::other));
            settings.setStyle(style);
        }
    } else if (command == "style-tone") {
        const auto category = core::AppCategories::fromRawValue(words.value(1).toStdString());
        const auto tone = text::Tones::fromRawValue(words.value(2).toStdString());
        if (words.size() == 3 && category && tone) {
            core::StyleSettings style = settings.style();
            style.setTone(*tone, *category);
            settings.setStyle(style);
        }
    } else if (command == "style-rule") {
        if (words.size() == 3) {
            core::StyleSettings style = settings.style();
            const bool on = last == "on";
            const QString& name = words[1];
            if (name == "fillers")
                style.removeFillers = on;
            else if (name == "backtracking")
                style.fixBacktracking = on;
            else if (name == "lists")
                style.formatLists = on;
            else if (name == "emoji")
                style.emoji = on;
            settings.setStyle(style);
        }
    } else if (command == "next-transcript") {
        dictation.setNextTestTranscript(rest);
    } else if (command == "correct-last") {
        if (const auto entry = model.lastDictation()) dictation.corrected(*entry, rest);
    } else if (command == "open-correct-last") {
        model.showCorrectLast();
    } else if (command == "learn-from-corrections") {
        settings.setLearnFromCorrections(last == "on");
    } else if (command == "undo-learned") {
        const auto& state = dictation.state();
        if (state.which == core::DictationState::Case::learned && state.entry)
            dictation.undoLearned(*state.entry);
    } else if (command == "check-updates") {
        model.updates().checkNow();
    } else if (command == "restart-to-update") {
        model.updates().restartToUpdate();
    } else if (command == "automatic-updates") {
        settings.setAutomaticUpdates(last == "on");
    } else if (command == "close-windows") {
        model.closeWindows();
    } else if (command == "quit") {
        if (model.quit)
            model.quit();
        else
            QCoreApplication::quit();
    } else {
        platform::systemLog(QStringLiteral("Sorvane: unknown test command ") + line);
    }
}

} // namespace TestCommands

} // namespace sorvane::app
