#pragma once
// The main window's current page, which the sidebar sets and the window shows; it is kept while the
// window is hidden, so the window opens on the page the application last asked for.

#include "app/shell/WindowHost.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace sorvane::ui {

class MainSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes it")
    // The section's raw value: "home", "dictionary", "snippets", "style", "settings", "about".
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QStringList sections READ sections CONSTANT)

public:
    using QObject::QObject;

    static QString rawValue(app::MainSection section);
    static QStringList sections();

    QString section() const { return rawValue(section_); }
    // An unknown name changes nothing.
    void setSection(const QString& name);
    void select(app::MainSection section);
    // "Home", "Dictionary", …: the raw value with its first letter capitalised.
    Q_INVOKABLE static QString title(const QString& section);

signals:
    void sectionChanged();

private:
    app::MainSection section_ = app::MainSection::home;
};

} // namespace sorvane::ui
