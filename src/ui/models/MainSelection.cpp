/*
 * Holds the chosen section as an enum value and converts it to and from the names QML uses. A name
 * from QML is matched against the known sections before it reaches select, which emits
 * sectionChanged only for a real change.
 */
#include "ui/models/MainSelection.h"

#include <array>

namespace sorvane::ui {

namespace {

constexpr std::array sectionCases{app::MainSection::home,     app::MainSection::dictionary,
                                  app::MainSection::snippets, app::MainSection::style,
                                  app::MainSection::settings, app::MainSection::about};

} // namespace

QString MainSelection::rawValue(app::MainSection section) {
    // Indexed by the enum's numeric value, so the names must follow the enum's order from 0. A new
    // section needs a name here and an entry in sectionCases, or setSection will not find it.
    static const QStringList names{"home", "dictionary", "snippets", "style", "settings", "about"};
    return names[int(section)];
}

QStringList MainSelection::sections() {
    QStringList names;
    for (const auto section : sectionCases)
        names << rawValue(section);
    return names;
}

void MainSelection::setSection(const QString& name) {
    for (const auto section : sectionCases)
        if (rawValue(section) == name) select(section);
}

void MainSelection::select(app::MainSection section) {
    if (section == section_) return;
    section_ = section;
    emit sectionChanged();
}

QString MainSelection::title(const QString& section) {
    return section.isEmpty() ? section : section.left(1).toUpper() + section.mid(1);
}

} // namespace sorvane::ui
