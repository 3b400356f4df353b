/*
 * Translates the core's dictation state into the pill's own types and wires the signals in both
 * directions. State and setting changes both run update(), which pushes the two values together,
 * while the input level goes straight to the model on its own signal. Requests from the model's
 * buttons are passed on to the controller, whose next state change brings the result back to the
 * pill.
 */
#include "ui/pill/PillBinding.h"

#include <qcoro/qcorotask.h>

namespace sorvane::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

InsertOutcome outcome(core::InsertionOutcome::Case kind) {
    switch (kind) {
    case core::InsertionOutcome::Case::inserted:
        return InsertOutcome::inserted;
    case core::InsertionOutcome::Case::pasted:
        return InsertOutcome::pasted;
    case core::InsertionOutcome::Case::unconfirmed:
        return InsertOutcome::unconfirmed;
    case core::InsertionOutcome::Case::copied:
        return InsertOutcome::copied;
    }
    // Reached only by a value outside the enum, which is then treated as copied.
    return InsertOutcome::copied;
}

} // namespace

PillState pillState(const core::DictationState& state) {
    using Case = core::DictationState::Case;
    switch (state.which) {
    case Case::idle:
        return PillState::of(DictationPhase::idle);
    case Case::starting:
        return PillState::of(DictationPhase::starting);
    case Case::listening:
        // The start time becomes whole milliseconds in UTC, so 1.5 seconds since the epoch become
        // 1500. The model counts its elapsed label from this moment.
        return PillState::listening(
            QDateTime::fromMSecsSinceEpoch(qint64(state.since.unixSeconds() * 1000), Qt::UTC));
    case Case::transcribing:
        return PillState::of(DictationPhase::transcribing);
    case Case::done:
        return PillState::done(outcome(state.outcome.kind));
    case Case::nothingHeard:
        return PillState::of(DictationPhase::nothingHeard);
    case Case::cancelled:
        return PillState::of(DictationPhase::cancelled);
    case Case::error:
        return PillState::error(qs(state.message));
    case Case::notReady:
        return PillState::notReady(qs(state.message));
    case Case::learned:
        // A learned state without its entry still shows the notice, with both words empty.
        return state.entry ? PillState::learned(qs(state.entry->heard), qs(state.entry->written))
                           : PillState::learned({}, {});
    }
    return {};
}

PillBinding::PillBinding(app::DictationController& dictation, app::AppSettings& settings, PillModel& model,
                         PillController* window, QObject* parent)
    : QObject(parent), dictation_(dictation), settings_(settings), model_(model), window_(window) {
    connect(&dictation_, &app::DictationController::stateChanged, this, &PillBinding::update);
    connect(&dictation_, &app::DictationController::levelChanged, this,
            [this] { model_.setLevel(dictation_.level()); });
    connect(&settings_, &app::AppSettings::showPillWhileIdleChanged, this, &PillBinding::update);
    connect(&model_, &PillModel::startRequested, this, [this] { dictation_.toggleFromUI(false); });
    connect(&model_, &PillModel::stopRequested, this, [this] {
        // The controller keeps the dictation's own work alive; the task only reports its end.
        auto stopping = dictation_.stopAndInsert();
        Q_UNUSED(stopping);
    });
    connect(&model_, &PillModel::undoLearnedRequested, this, [this] {
        // The state is read at the moment of the click. If the pill has moved on from the learned
        // notice, or there is no entry, the click does nothing.
        if (const auto& entry = dictation_.state().entry;
            dictation_.state().which == core::DictationState::Case::learned && entry)
            dictation_.undoLearned(*entry);
    });
    // The signals report later changes only, so the state and setting that hold now are fetched
    // here.
    update();
}

void PillBinding::update() {
    // Passing unchanged values is harmless: the model and the window controller both return early
    // when nothing differs.
    model_.setState(pillState(dictation_.state()));
    if (window_) window_->setShowWhileIdle(settings_.showPillWhileIdle());
}

} // namespace sorvane::ui
