#pragma once
// What becomes of a transcript once the worker has given it: the finishing pipeline with the user's rules,
// learned corrections and the style of the receiving program's category; delivery (typed into the focused
// field, copied, or given to onboarding's practice field); the history; the watch on the field for the
// user's fix and the learning from it; and pasting the last transcript again. The user's rules are
// compiled once per change, never per dictation.
//
// Main thread only.

#include "app/insertion/CorrectionWatcher.h"
#include "app/insertion/Inserter.h"
#include "app/stores/AppSettings.h"
#include "app/stores/HistoryStore.h"
#include "app/stores/LearnedStore.h"
#include "app/stores/RulesStore.h"
#include "core/dictation/InsertionOutcome.h"
#include "core/rules/CompiledRules.h"
#include "platform/Clipboard.h"
#include "platform/Workspace.h"
#include "text/NaturalLanguage.h"
#include "text/Casing.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace sorvane::app {

class TranscriptDelivery : public QObject {
    Q_OBJECT
    // Empty when there is none.
    Q_PROPERTY(QString lastTranscript READ lastTranscriptText NOTIFY lastTranscriptChanged)

public:
    // The services the references must outlive the delivery.
    struct Services {
        HistoryStore& history;
        RulesStore& rules;
        LearnedStore& learned;
        AppSettings& settings;
        Inserter& inserter;
        platform::Workspace& workspace;
        platform::Clipboard& clipboard;
        const text::NaturalLanguage& nl;
    };

    // Where a dictation's text goes.
    enum class Destination { focusedField, clipboard };

    // One delivered dictation: how it reached the user, and the tone and category it was styled in
    // ("formal other").
    struct Report {
        core::InsertionOutcome outcome;
        QString style;
    };

    explicit TranscriptDelivery(Services services, CorrectionWatcher::Timing watcher = {},
                                QObject* parent = nullptr);
    ~TranscriptDelivery() override;

    // The transcript through the pipeline, delivered, recorded and watched; none when it says nothing.
    // durationSeconds is the recording's length, workerMs how long the transcript took after it ended
    // (both for the history and the timing line).
    QCoro::Task<std::optional<core::InsertionOutcome>> deliver(QString transcript, text::SoftBreaks softBreaks,
                                                               Destination destination, double durationSeconds,
                                                               double workerMs);

    // Runs the finishing pipeline once on a fixed text, so that the language data it loads on first use
    // (recogniser, tagger, dictionaries) is in memory before the first dictation waits for it.
    void warmUp();
    // Inserts the last transcript (or the newest history entry) again.
    void pasteLast();
    // Replaces a history entry's text and learns from the difference.
    void corrected(const core::HistoryEntry& entry, const QString& text);
    // The correction watcher saw the user change the inserted text in another program.
    void fixedInApp(const QString& inserted, const QString& edited);
    // Forgets a learned correction (the pill's Undo).
    void forget(const core::LearnedCorrections::Entry& entry);

    const std::optional<QString>& lastTranscript() const { return lastTranscript_; }
    QString lastTranscriptText() const { return lastTranscript_.value_or(QString()); }
    // The newest history entry; else, while there is a last transcript, an entry for it alone (fresh id,
    // now, no duration or program); else none.
    std::optional<core::HistoryEntry> lastDictation() const;

    CorrectionWatcher& watcher() { return watcher_; }

    // The onboarding's practice field, while it is registered and its window is visible, receives the
    // finished text instead of the frontmost program.
    std::function<void(const QString&)> captureTarget;
    std::function<bool()> isCaptureTargetVisible = [] { return false; };

signals:
    void lastTranscriptChanged();
    // A correction was learned from the user's fix.
    void learned(const sorvane::core::LearnedCorrections::Entry& entry);
    // A transcript arrived, before the pipeline; a receiver connected directly may replace it (the
    // scripted runs' "next-transcript" command).
    void transcriptArrived(QString& text);
    // A dictation's text was delivered.
    void delivered(const sorvane::app::TranscriptDelivery::Report& report);
    // Paste-last was asked for (whether or not there was anything to paste).
    void pasteLastRequested();

private:
    QCoro::Task<core::InsertionOutcome> insert(const QString& text, Destination destination,
                                               const text::KeepCasing& keep);
    void compileRules();
    void setLastTranscript(std::optional<QString> text);
    void entriesRemoved(const std::vector<core::HistoryEntry>& removed, bool cleared);

    Services services_;
    CorrectionWatcher watcher_;
    core::CompiledRules compiled_;
    std::optional<QString> lastTranscript_;
};

} // namespace sorvane::app
