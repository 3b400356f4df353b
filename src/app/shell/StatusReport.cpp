/*
 * Mirrors the state of the application's services into one JSON file and takes commands from a
 * second file beside it, so that a script can drive the program and watch the result. Change
 * signals lead through schedule() to a queued write(), which stores what fields() gathers at that
 * moment. A timer calls runCommands(), which claims the command file and hands its lines to
 * execute() one at a time. The transcript set by a command waits here until the next one arrives
 * from the delivery service and is then put in its place.
 */
#include "app/shell/StatusReport.h"

#include "app/shell/Application.h"
#include "core/base/DataFiles.h"
#include "core/settings/Shortcuts.h"
#include "core/update/UpdatePresentation.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaObject>
#include <functional>
#include <initializer_list>
#include <map>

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

// Names only the rules that are on, in a fixed order: with lists and emoji on, the result is
// "lists emoji", and with none on it is empty. The names are the ones the style-rule command
// accepts.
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

// The lookup itself can be unset, so it is tested before it is called; that case counts as no
// path.
std::optional<QString> StatusReport::pathFrom(const core::AppPaths::Environment& environment) {
    if (!environment) return std::nullopt;
    const auto path = environment("SORVANE_STATUS_FILE");
    // Set but empty is unset: an empty path would put the command file in the working folder.
    if (!path || path->empty()) return std::nullopt;
    return QString::fromStdString(*path);
}

// Signals are connected before the first write() and the first runCommands(), so a change
// announced during the very first batch of commands already leads to a new write.
StatusReport::StatusReport(Application& app, QString path, QObject* parent)
    : QObject(parent), app_(app), path_(std::move(path)) {
    // Connects by index through the meta-object, so a parameterless signal added to a service is
    // picked up without a change here. Signals with parameters, such as delivered, need a
    // connection of their own.
    const auto watch = [this](QObject* object) {
        const QMetaObject* meta = object->metaObject();
        // The lookup goes by signature, so schedule() has to stay a slot without parameters;
        // otherwise the index would be -1 and nothing would be connected.
        const int slot = metaObject()->indexOfSlot("schedule()");
        // Starting at methodOffset() leaves out what the object's class inherits, such as
        // QObject's destroyed(), which would otherwise schedule a write while a service is being
        // torn down. Signals declared in an intermediate base class are left out too.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
                QMetaObject::connect(object, i, this, slot);
        }
    };
    // Every parameterless signal of the observed objects announces a change the file may show.
    for (QObject* object :
         std::initializer_list<QObject*>{&app_.asr(), &app_.dictation(), &app_.delivery(), &app_.history(),
                                         &app_.rules(), &app_.learned(), &app_.shortcuts(), &app_.updates(),
                                         &app_.settings(), &app_.permissions(), &app_})
        watch(object);

    // The figures only scripted runs ask for.
    connect(&app_.dictation(), &DictationController::soundPlayed, this, [this] {
        ++soundsPlayed_;
        schedule();
    });
    TranscriptDelivery& delivery = app_.delivery();
    connect(&delivery, &TranscriptDelivery::pasteLastRequested, this, [this] {
        ++pasteLastCalls_;
        schedule();
    });
    connect(&delivery, &TranscriptDelivery::delivered, this, [this](const TranscriptDelivery::Report& report) {
        lastOutcome_ = QString::fromStdString(report.outcome.describe());
        lastStyle_ = report.style;
        schedule();
    });
    // The slot replaces the text through the reference, so it must run inside the emit; a queued
    // call would come too late for the emitter to see the change.
    connect(
        &delivery, &TranscriptDelivery::transcriptArrived, this,
        [this](QString& text) {
            // std::exchange empties nextTranscript_ as it hands the text over, so a prepared
            // transcript replaces one arrival only. The test is for presence, not content: an
            // empty prepared text also replaces the real one.
            if (nextTranscript_) text = *std::exchange(nextTranscript_, std::nullopt);
        },
        Qt::DirectConnection);

    // The first write comes before any command is carried out, and the direct runCommands() below
    // spares a command file that is already waiting the first interval.
    write();
    commands_.setInterval(commandInterval);
    connect(&commands_, &QTimer::timeout, this, &StatusReport::runCommands);
    commands_.start();
    runCommands();
}

// Three signals in a row queue one write: the first sets the flag, and the second and third return
// at it.
void StatusReport::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    // After the announced change has taken effect, and once for a burst of changes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before writing, so that a change announced while write() runs queues another
            // write instead of being lost.
            scheduled_ = false;
            write();
        },
        Qt::QueuedConnection);
}

void StatusReport::write() {
    // The file shows the last transcript and may sit in a shared folder: it is written 0600, and a link
    // or a file someone else put at the path is refused rather than followed or replaced.
    const QByteArray json = QJsonDocument(fields()).toJson(QJsonDocument::Compact);
    QString problem;
    try {
        core::DataFiles::writeOwnFile(path_.toStdString(), std::string_view(json.constData(), json.size()));
    } catch (const std::filesystem::filesystem_error& e) {
        problem = QString::fromStdString(e.code().message());
    }
    // Logs a change of problem, not each failure: two failures in a row with the same message log
    // one line, while failure, success, failure logs two, because the success in between empties
    // writeProblem_.
    if (problem != writeProblem_ && !problem.isEmpty())
        platform::systemLog("Sorvane: the status file " + path_ + " is not written: " + problem);
    writeProblem_ = problem;
}

// Reads the services afresh on each call; only the two counters and the last outcome and style
// come from this object. The keys are what a reading script looks up, so renaming one changes the
// file's format.
QJsonObject StatusReport::fields() const {
    AppSettings& settings = app_.settings();
    ASRService& asr = app_.asr();
    DictationController& dictation = app_.dictation();
    UpdateController& updates = app_.updates();
    const ipc::ModelStatus& status = asr.modelStatus();
    const QString dictationText = QString::fromStdString(dictation.state().describe());
    const core::UpdatePresentation presentation = updates.presentation();
    const auto& correct = settings.correctShortcut();

    QJsonObject o;
    o["model"] = text(ipc::ModelStatus::rawValue(status.state));
    o["modelMessage"] = QString::fromStdString(status.message.value_or(""));
    o["modelName"] = status.model ? QString::fromStdString(status.model->name) : QString();
    o["modelEngine"] = status.model ? QString::fromStdString(status.model->engine) : QString();
    o["modelChoice"] = settings.speechModelText();
    o["modelSwitch"] = asr.switchState();
    o["restarts"] = asr.restartCount();
    o["dictation"] = dictationText;
    o["hotkey"] = app_.permissions().dictationKeyActive();
    o["lastTranscript"] = app_.delivery().lastTranscriptText();
    o["lastOutcome"] = lastOutcome_;
    o["lastStyle"] = lastStyle_;
    o["lastSoftBreaks"] = joined(asr.lastSoftBreaks());
    o["styleTones"] = styleTones(settings.style());
    o["styleRules"] = styleRules(settings.style());
    // QJsonValue has no constructor for unsigned sizes, so the counts are cast to qint64.
    o["history"] = static_cast<qint64>(app_.history().entries().size());
    o["dictionaryCount"] = static_cast<qint64>(app_.rules().rules().dictionary.size());
    o["snippetCount"] = static_cast<qint64>(app_.rules().rules().snippets.size());
    o["onboardingDone"] = settings.onboardingDone();
    o["appearance"] = settings.appearanceRawValue();
    o["hotkeyKey"] = settings.dictationKeyRawValue();
    o["hotkeyMode"] = settings.dictationKeyModeRawValue();
    o["toggleShortcut"] = settings.toggleShortcutRawValue();
    o["pasteShortcut"] = settings.pasteShortcutRawValue();
    // True means that no action is marked as failed, not that a shortcut is held: it is also true
    // with all of them switched off.
    o["shortcutsRegistered"] = app_.shortcuts().failed().empty();
    o["retention"] = settings.historyRetentionRawValue();
    o["idlePill"] = settings.showPillWhileIdle();
    o["inputDevice"] = QString::fromStdString(settings.inputDeviceUID().value_or(""));
    o["launchAtLogin"] = settings.launchAtLogin();
    // The application shows in the task bar exactly while one of its windows does.
    o["dockIcon"] = app_.actions().anyWindowVisible();
    o["developerMode"] = settings.developerMode();
    o["sounds"] = settings.sounds();
    o["muteMedia"] = settings.muteMediaWhileDictating();
    o["soundsPlayed"] = soundsPlayed_;
    o["pasteLastCalls"] = pasteLastCalls_;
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
    o["learned"] = learnedList(app_.learned().learned());
    o["pill"] = dictationText;
    return o;
}

void StatusReport::runCommands() {
    // Renaming before reading frees the original name, so a script can put down its next command
    // file while this batch is still running.
    const QString commandFile = path_ + QStringLiteral(".cmd");
    const QString claimed = commandFile + QStringLiteral(".taken");
    // QFile::rename() does not overwrite, so a claimed file left behind by an interrupted run
    // would block every later batch.
    QFile::remove(claimed);
    if (!QFile::rename(commandFile, claimed)) return;
    // Only a regular file of this user's is carried out, read without ever blocking (a FIFO would
    // wait for a writer on the main thread).
    std::string content;
    try {
        // The check has to come before the read. A filesystem_error from either leaves content
        // empty, so the loop below runs nothing, and the claimed file is still deleted, which
        // keeps the refusal from being logged again at the next tick.
        core::DataFiles::checkOwnFile(claimed.toStdString());
        content = core::DataFiles::read(claimed.toStdString());
    } catch (const std::filesystem::filesystem_error& e) {
        platform::systemLog("Sorvane: the command file " + commandFile +
                            " is not carried out: " + QString::fromStdString(e.code().message()));
    }
    for (const QString& line : QString::fromStdString(content).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        execute(line);
    QFile::remove(claimed);
}

namespace TestCommands {

// For "rules-add-word Foo | fu, foh" the part after the first space splits into "Foo" and "fu,
// foh"; the commas are left to the caller.
QStringList fields(const QString& line) {
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    if (space < 0) return {QString()};
    QStringList out;
    for (const QString& piece : line.mid(space + 1).split(QLatin1Char('|')))
        out << piece.trimmed();
    return out;
}

} // namespace TestCommands

// Looks the first word up in a table of handlers built anew for each line. The handlers capture
// the locals here by reference, which holds because the chosen one runs before execute() returns;
// work put off to the event loop must not use those locals.
void StatusReport::execute(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return;
    const QString& command = words.front();
    // On a line of one word this is the command itself, so the commands that compare it with "on"
    // take a missing argument as off.
    const QString& last = words.back();
    // Keeps the argument as typed, inner spaces included: in "next-transcript a  b" the command is
    // 15 characters long, so mid(16) gives "a  b". Without an argument the position lies past the
    // end and the result is empty.
    const QString rest = line.mid(line.indexOf(command) + command.size() + 1);
    AppSettings& settings = app_.settings();
    Actions& actions = app_.actions();
    // The style is read and stored as a whole, so a command changes a copy and the settings see
    // one complete new value.
    const auto setStyle = [&](const std::function<void(core::StyleSettings&)>& change) {
        core::StyleSettings style = settings.style();
        change(style);
        settings.setStyle(style);
    };

    using Handler = std::function<void()>;
    const std::map<QString, Handler> handlers{
        {"crash-worker", [&] { app_.asr().workerDied(QStringLiteral("simulated crash")); }},
        {"open-main", [&] { actions.showMain(MainSection::home); }},
        {"open-settings", [&] { actions.showMain(MainSection::settings); }},
        {"open-about", [&] { actions.showMain(MainSection::about); }},
        {"open-onboarding", [&] { actions.showOnboarding(); }},
        {"onboarding-step",
         [&] {
             bool ok = false;
             const int step = last.toInt(&ok);
             settings.setOnboardingStep(ok ? step : 0);
         }},
        {"appearance",
         [&] {
             settings.setAppearance(
                 core::Appearances::fromRawValue(last.toStdString()).value_or(core::Appearance::system));
         }},
        {"hotkey-mode",
         [&] {
             settings.setDictationKeyMode(last == "toggle" ? core::DictationKeyMode::toggle
                                                           : core::DictationKeyMode::hold);
         }},
        {"reset-onboarding", [&] { actions.resetOnboarding(); }},
        {"audio-config-change",
         [&] {
             AudioRecorder& recorder = app_.dictation().recorder();
             recorder.setSimulateLostInput(last == "lost");
             // The call is queued on the recorder, so it runs from the event loop after this
             // command has returned, and it is dropped if the recorder is deleted first.
             if (recorder.hasEngine())
                 QMetaObject::invokeMethod(
                     &recorder, [&recorder] { recorder.configurationChanged(); }, Qt::QueuedConnection);
         }},
        {"rules-add-word",
         [&] {
             const QStringList f = TestCommands::fields(line);
             core::DictionaryEntry entry;
             entry.word = f.value(0).toStdString();
             // The second field is optional and later ones are ignored. Empty pieces are skipped:
             // "fu,,foh," gives "fu" and "foh".
             if (f.size() > 1) {
                 for (const QString& piece : f[1].split(QLatin1Char(',')))
                     if (!piece.trimmed().isEmpty()) entry.soundsLike.push_back(piece.trimmed().toStdString());
             }
             core::TextRules rules = app_.rules().rules();
             rules.save(entry);
             app_.rules().setRules(std::move(rules));
             app_.rules().persist();
         }},
        {"rules-add-snippet",
         [&] {
             const QStringList f = TestCommands::fields(line);
             // An expansion that itself contains "|" makes more than two fields, so the command
             // then changes nothing.
             if (f.size() != 2) return;
             core::Snippet snippet;
             snippet.cue = f[0].toStdString();
             snippet.expansion = f[1].toStdString();
             app_.rules().save(snippet);
         }},
        {"rules-import",
         [&] {
             try {
                 app_.rules().importFrom(rest.toStdString());
             } catch (const std::exception&) {
                 // An import file that cannot be read or decoded is ignored.
             }
         }},
        {"style-app",
         [&] {
             // An app identifier with a space in it makes more than three words and is ignored. An
             // unknown category falls back to other here, while style-tone ignores the line.
             if (words.size() != 3) return;
             setStyle([&](core::StyleSettings& style) {
                 style.assign(words[1].toStdString(), core::AppCategories::fromRawValue(words[2].toStdString())
                                                          .value_or(core::AppCategory::other));
             });
         }},
        {"style-tone",
         [&] {
             // words.value() gives an empty string past the end, so both lookups can run before
             // the word count is checked.
             const auto category = core::AppCategories::fromRawValue(words.value(1).toStdString());
             const auto tone = text::Tones::fromRawValue(words.value(2).toStdString());
             if (words.size() != 3 || !category || !tone) return;
             setStyle([&](core::StyleSettings& style) { style.setTone(*tone, *category); });
         }},
        {"style-rule",
         [&] {
             if (words.size() != 3) return;
             const bool on = last == "on";
             const std::map<QString, bool core::StyleSettings::*> switches{
                 {"fillers", &core::StyleSettings::removeFillers},
                 {"backtracking", &core::StyleSettings::fixBacktracking},
                 {"lists", &core::StyleSettings::formatLists},
                 {"emoji", &core::StyleSettings::emoji}};
             const auto which = switches.find(words[1]);
             setStyle([&](core::StyleSettings& style) {
                 // An unknown rule name leaves the copy as it was, so an equal style is stored.
                 if (which != switches.end()) style.*(which->second) = on;
             });
         }},
        {"next-transcript", [&] { nextTranscript_ = rest; }},
        {"correct-last",
         [&] {
             if (const auto entry = app_.delivery().lastDictation()) app_.delivery().corrected(*entry, rest);
         }},
        {"open-correct-last", [&] { actions.correctLast(); }},
        {"learn-from-corrections", [&] { settings.setLearnFromCorrections(last == "on"); }},
        {"undo-learned", [&] { actions.undoLearned(); }},
        {"check-updates", [&] { app_.updates().checkNow(); }},
        {"restart-to-update", [&] { actions.restartToUpdate(); }},
        {"automatic-updates", [&] { settings.setAutomaticUpdates(last == "on"); }},
        {"close-windows", [&] { actions.closeWindows(); }},
        {"quit", [&] { actions.quit(); }},
    };
    if (const auto handler = handlers.find(command); handler != handlers.end())
        handler->second();
    else
        platform::systemLog(QStringLiteral("Sorvane: unknown test command ") + line);
}

} // namespace sorvane::app
