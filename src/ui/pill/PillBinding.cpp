/*
 * State and idle-setting changes both run through update(), which pushes the current values
 * instead of differences, while level changes go straight to the model. Button signals travel the
 * other way, from the model to the actions.
 */
#include "ui/pill/PillBinding.h"

namespace sorvane::ui {

PillBinding::PillBinding(app::DictationController& dictation, app::AppSettings& settings, app::Actions& actions,
                         PillModel& model, PillController* window, QObject* parent)
    : QObject(parent), dictation_(dictation), settings_(settings), model_(model), window_(window) {
    connect(&dictation_, &app::DictationController::stateChanged, this, &PillBinding::update);
    connect(&dictation_, &app::DictationController::levelChanged, this,
            [this] { model_.setLevel(dictation_.level()); });
    connect(&settings_, &app::AppSettings::showPillWhileIdleChanged, this, &PillBinding::update);
    connect(&model_, &PillModel::startRequested, &actions, &app::Actions::toggleDictation);
    connect(&model_, &PillModel::stopRequested, &actions, &app::Actions::stopDictation);
    connect(&model_, &PillModel::undoLearnedRequested, &actions, &app::Actions::undoLearned);
    // The signals report only later changes, so the values already held are copied once here.
    update();
}

void PillBinding::update() {
    model_.setState(dictation_.state());
    if (window_) window_->setShowWhileIdle(settings_.showPillWhileIdle());
}

} // namespace sorvane::ui
