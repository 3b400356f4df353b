/*
 * Takes a raw transcript to its finished, delivered form and keeps what later steps need from it.
 * A dictation is trimmed, styled and finished with the compiled rules, remembered as the last
 * transcript, inserted, then recorded in the history and perhaps watched for the user's fix. Fixes
 * come back through the watcher or through a history edit, and both feed the learned store, whose
 * change signal recompiles the rules for the next dictation. The last transcript and the history
 * are kept in step, since pasting again reads the first and falls back to the second.
 */
#include "app/dictation/TranscriptDelivery.h"

#include "core/rules/Finishing.h"
#include "platform/Log.h"
#include "text/Utf8.h"

#include <QElapsedTimer>
#include <QPointer>

namespace sorvane::app {

using core::InsertionOutcome;

namespace {

// Lets a started coroutine run on without waiting for it: a task given up runs to its end and then frees
// itself. Every such coroutine catches its own failures.
void spawn(QCoro::Task<>&& task) {
    // Destroying a QCoro task does not cancel its coroutine, so letting this local go out of scope
    // detaches the work.
    QCoro::Task<> released = std::move(task);
}

QString trimmed(const QString& text) {
    return QString::fromStdString(text::Utf8::trimmedWhitespace(text.toStdString()));
}

} // namespace

// The rules are compiled once here because the stores signal only later changes. Both callbacks
// capture this, which is sound because the watcher is a member and goes with the object.
TranscriptDelivery::TranscriptDelivery(Services services, CorrectionWatcher::Timing watcher, QObject* parent)
    : QObject(parent), services_(services),
      watcher_([this] { return services_.inserter.focusedElement(); }, watcher) {
    watcher_.onFix = [this](const QString& heard, const QString& written) { fixedInApp(heard, written); };
    connect(&services_.history, &HistoryStore::entriesRemoved, this, &TranscriptDelivery::entriesRemoved);
    compileRules();
    connect(&services_.rules, &RulesStore::rulesChanged, this, &TranscriptDelivery::compileRules);
    connect(&services_.learned, &LearnedStore::learnedChanged, this, &TranscriptDelivery::compileRules);
}

TranscriptDelivery::~TranscriptDelivery() = default;

void TranscriptDelivery::compileRules() {
    compiled_ = core::CompiledRules(services_.rules.rules(), services_.learned.learned());
}

QCoro::Task<std::optional<InsertionOutcome>> TranscriptDelivery::deliver(QString transcript,
                                                                         text::SoftBreaks softBreaks,
                                                                         Destination destination,
                                                                         double durationSeconds,
                                                                         double workerMs) {
    QElapsedTimer step;
    step.start();
    // Trimmed before the signal, so a receiver sees clean text; a text it puts in instead is not
    // trimmed again.
    QString text = trimmed(transcript);
    emit transcriptArrived(text);

    // The program the text goes to decides the style; the practice field of onboarding has none.
    const bool toCaptureTarget = captureTarget && isCaptureTargetVisible();
    std::optional<std::string> bundleID;
    if (!toCaptureTarget) {
        if (const auto app = services_.workspace.frontmost(); app && !app->appId.empty())
            bundleID = app->appId;
    }
    // A reference into the settings, used only before the insertion suspends.
    const core::StyleSettings& style = services_.settings.style();

    core::Finishing::Settings settings;
    settings.options = style.options(bundleID);
    settings.softBreaks = std::move(softBreaks);
    const core::Finishing::Result result =
        core::Finishing::run(text::Utf8::decode(text.toStdString()), settings, compiled_, services_.nl);
    // Leaves before any state changes: last transcript, history and clipboard stay as they were,
    // and delivered is not emitted.
    if (result.saysNothing) co_return std::nullopt;
    const QString finished = QString::fromStdString(text::Utf8::encode(result.text));
    // Read here so the time after it can be told apart: 12 ms now and 250 ms at the timing line
    // give 238 ms of delivery.
    const double pipelineMs = static_cast<double>(step.nsecsElapsed()) / 1e6;

    // Set before the insertion, so the text can be pasted again even while that is still waiting
    // or if it fails to land.
    setLastTranscript(finished);
    const QString styleName =
        QString::fromUtf8(text::Tones::rawValue(settings.options.tone).data()) + QLatin1Char(' ') +
        QString::fromUtf8(core::AppCategories::rawValue(style.category(bundleID)).data());

    // The insertion may suspend, and this object may be destroyed meanwhile. After the wait no
    // member may be touched until self is checked; if it is gone, the outcome is still returned
    // but nothing is recorded.
    QPointer<TranscriptDelivery> self(this);
    auto inserting = insert(finished, destination, compiled_.keepCasing());
    const InsertionOutcome outcome = co_await inserting;
    if (!self) co_return outcome;
    qCDebug(lcSorvaneTiming, "dictation timing: worker %.1f ms, pipeline %.1f ms, delivery %.1f ms", workerMs,
            pipelineMs, static_cast<double>(step.nsecsElapsed()) / 1e6 - pipelineMs);
    // The cast drops fractions of a millisecond: 2.3456 s is stored as 2345. Copied text reached
    // no program, so its entry names none.
    services_.history.add(finished.toStdString(), static_cast<std::int64_t>(durationSeconds * 1000),
                          outcome.kind == InsertionOutcome::Case::copied ? std::nullopt : outcome.app);

    // An unconfirmed outcome does not count, as the text may not stand in the field.
    const bool typedIn =
        outcome.kind == InsertionOutcome::Case::inserted || outcome.kind == InsertionOutcome::Case::pasted;
    // Text typed into another program is watched; the practice field only while it took the text.
    if (typedIn && services_.settings.learnFromCorrections() && !toCaptureTarget) {
        if (auto element = services_.inserter.focusedElement()) watcher_.watch(std::move(element), finished);
    }
    emit delivered(Report{outcome, styleName});
    co_return outcome;
}

// The clipboard destination wins over a visible practice field. Both parameters are references, so
// the caller must keep them alive until the task ends; deliver holds the text in its own frame,
// and the inserter takes keep by value.
QCoro::Task<InsertionOutcome> TranscriptDelivery::insert(const QString& text, Destination destination,
                                                         const text::KeepCasing& keep) {
    if (destination == Destination::clipboard) {
        services_.clipboard.setText(text, false);
        co_return InsertionOutcome::copied();
    }
    if (captureTarget && isCaptureTargetVisible()) {
        captureTarget(text);
        co_return InsertionOutcome::inserted("Sorvane");
    }
    auto inserting = services_.inserter.insert(text, keep);
    co_return co_await inserting;
}

void TranscriptDelivery::warmUp() {
    QElapsedTimer clock;
    clock.start();
    core::Finishing::Settings settings;
    settings.options = services_.settings.style().options(std::nullopt);
    // Both switched on whatever the user's style says, so that these steps run too.
    settings.options.formatLists = settings.options.emoji = true;
    (void)core::Finishing::run(icu::UnicodeString(u"um so we met sue at the office, I mean the cafe"),
                               settings, compiled_, services_.nl);
    qCDebug(lcSorvaneTiming, "pipeline warm-up: %.1f ms", static_cast<double>(clock.nsecsElapsed()) / 1e6);
}

void TranscriptDelivery::pasteLast() {
    emit pasteLastRequested();
    QString text;
    if (lastTranscript_)
        text = *lastTranscript_;
    else if (!services_.history.entries().empty())
        text = QString::fromStdString(services_.history.entries().front().text);
    else
        return;
    // Captures nothing: the closure dies when pasteLast returns, while the parameters live on in
    // the coroutine's frame. The outcome is dropped, so pasting again adds no history entry and
    // starts no watch.
    auto inserting = [](Inserter& inserter, QString text) -> QCoro::Task<> {
        auto insert = inserter.insert(std::move(text), {});
        co_await insert;
    };
    spawn(inserting(services_.inserter, std::move(text)));
}

std::optional<core::HistoryEntry> TranscriptDelivery::lastDictation() const {
    if (!services_.history.entries().empty()) return services_.history.entries().front();
    if (lastTranscript_) {
        core::HistoryEntry entry;
        entry.date = core::Date::now();
        entry.text = lastTranscript_->toStdString();
        entry.durationMs = 0;
        return entry;
    }
    return std::nullopt;
}

void TranscriptDelivery::corrected(const core::HistoryEntry& entry, const QString& text) {
    const QString edited = trimmed(text);
    // A copy: the entry may be the history's own, which the update below rewrites.
    const std::string before = entry.text;
    const QString original = QString::fromStdString(before);
    if (edited.isEmpty() || edited == original) return;
    services_.history.update(entry.id, edited.toStdString());
    // Only when the edited entry held the last transcript's text; this happens even with learning
    // switched off.
    if (lastTranscript_ == original) setLastTranscript(edited);
    if (!services_.settings.learnFromCorrections()) return;
    if (const auto fix = services_.learned.learn(before, edited.toStdString())) emit learned(*fix);
}

void TranscriptDelivery::fixedInApp(const QString& inserted, const QString& edited) {
    // Asked again because the user may have switched learning off while the watch was running. The
    // history keeps the text as dictated.
    if (!services_.settings.learnFromCorrections()) return;
    if (const auto fix = services_.learned.learn(inserted.toStdString(), edited.toStdString(),
                                                 core::LearnedCorrections::Source::otherApp))
        emit learned(*fix);
}

void TranscriptDelivery::forget(const core::LearnedCorrections::Entry& entry) {
    services_.learned.remove(entry.id);
}

// Compares by text, since the last transcript carries no entry id: removing an older entry with
// the same words also clears it. Afterwards pasteLast falls back to the newest remaining entry.
void TranscriptDelivery::entriesRemoved(const std::vector<core::HistoryEntry>& removed, bool cleared) {
    if (!lastTranscript_) return;
    const std::string last = lastTranscript_->toStdString();
    const bool gone = cleared || std::any_of(removed.begin(), removed.end(),
                                             [&](const core::HistoryEntry& e) { return e.text == last; });
    if (gone) setLastTranscript(std::nullopt);
}

void TranscriptDelivery::setLastTranscript(std::optional<QString> text) {
    // Dictating the same words twice emits no second change signal.
    if (lastTranscript_ == text) return;
    lastTranscript_ = std::move(text);
    emit lastTranscriptChanged();
}

} // namespace sorvane::app
