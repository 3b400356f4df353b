#pragma once
// What the dictation is doing, as the status pill and the tray icon show it: the dictation controller's
// state with its payload (when listening started, the outcome of an insertion, a message, a learned
// correction).

#include <QDateTime>
#include <QString>

namespace sorvane::ui {

enum class DictationPhase {
    idle,
    starting,
    listening,
    transcribing,
    done,
    nothingHeard,
    cancelled,
    error,
    notReady,
    learned
};

// How a finished dictation reached the user.
enum class InsertOutcome { inserted, pasted, unconfirmed, copied };

struct PillState {
    DictationPhase phase = DictationPhase::idle;
    QDateTime since;                                 // listening
    InsertOutcome outcome = InsertOutcome::inserted; // done
    QString message;                                 // error, notReady
    QString heard, written;                          // learned

    static PillState of(DictationPhase phase) { return {phase, {}, {}, {}, {}, {}}; }
    static PillState listening(QDateTime since) { return {DictationPhase::listening, since, {}, {}, {}, {}}; }
    static PillState done(InsertOutcome outcome) { return {DictationPhase::done, {}, outcome, {}, {}, {}}; }
    static PillState error(QString message) { return {DictationPhase::error, {}, {}, message, {}, {}}; }
    static PillState notReady(QString message) { return {DictationPhase::notReady, {}, {}, message, {}, {}}; }
    static PillState learned(QString heard, QString written) {
        return {DictationPhase::learned, {}, {}, {}, heard, written};
    }

    bool operator==(const PillState&) const = default;
};

} // namespace sorvane::ui
