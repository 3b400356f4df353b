#pragma once
// The desktop's light or dark preference, as the theme's "system" appearance follows it; a backend
// reports its changes.

#include <QObject>

namespace sorvane::platform {

class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool prefersDark() const = 0;

signals:
    void changed();
};

} // namespace sorvane::platform
