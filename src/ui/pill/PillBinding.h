#pragma once
// Connects the status pill to the application: the dictation controller's state and level feed the
// pill's view-model, its buttons reach the application's actions (start from the idle bar, stop and
// insert, undo a learned correction), and the "show pill while idle" setting decides whether the window
// stays up while idle.

#include "app/dictation/DictationController.h"
#include "app/shell/Actions.h"
#include "app/stores/AppSettings.h"
#include "ui/pill/PillController.h"
#include "ui/pill/PillModel.h"

#include <QObject>

namespace sorvane::ui {

class PillBinding : public QObject {
    Q_OBJECT
public:
    // window may be null (tests of the model alone).
    PillBinding(app::DictationController& dictation, app::AppSettings& settings, app::Actions& actions,
                PillModel& model, PillController* window, QObject* parent = nullptr);

private:
    void update();

    app::DictationController& dictation_;
    app::AppSettings& settings_;
    PillModel& model_;
    PillController* window_;
};

} // namespace sorvane::ui
