#pragma once
// The view-models the windows show, made once per interface and handed to the views.

#include "ui/models/AboutModel.h"
#include "ui/models/HistoryModel.h"
#include "ui/models/MainSelection.h"
#include "ui/models/ModelFacts.h"
#include "ui/models/OnboardingModel.h"
#include "ui/models/RulesModel.h"
#include "ui/models/SettingsModel.h"
#include "ui/models/StatusFacts.h"
#include "ui/models/StyleModel.h"

#include <memory>

namespace sorvane::ui {

struct ViewModels {
    std::unique_ptr<MainSelection> selection;
    std::unique_ptr<StatusFacts> status;
    std::unique_ptr<HistoryModel> history;
    std::unique_ptr<RulesModel> rules;
    std::unique_ptr<StyleModel> style;
    std::unique_ptr<SettingsModel> settings;
    std::unique_ptr<OnboardingModel> onboarding;
    std::unique_ptr<AboutModel> about;
    std::unique_ptr<ModelFacts> speechModel;
};

} // namespace sorvane::ui
