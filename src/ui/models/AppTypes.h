#pragma once
// The application's objects the views bind to directly — the settings and the user's actions —
// registered with the QML module under their own names, so that the views' properties are typed.

#include "app/shell/Actions.h"
#include "app/stores/AppSettings.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace sorvane::ui {

struct AppSettingsType {
    Q_GADGET
    QML_FOREIGN(sorvane::app::AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_UNCREATABLE("The application makes the settings")
};

struct ActionsType {
    Q_GADGET
    QML_FOREIGN(sorvane::app::Actions)
    QML_NAMED_ELEMENT(Actions)
    QML_UNCREATABLE("The application makes the actions")
};

} // namespace sorvane::ui
