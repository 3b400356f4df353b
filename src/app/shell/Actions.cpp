/*
 * Turns user actions into calls on the dictation controller, the transcript delivery, the update
 * controller, the settings and the window host. Starting, stopping and pasting need no window,
 * while correcting the last dictation hands its text to one and gets the edit back through a
 * callback. A shortcut press is mapped to one of these same methods, not to a service directly.
 */
#include "app/shell/Actions.h"

#include <QCoreApplication>
#include <QPointer>

namespace sorvane::app {

namespace {

// reopen(), closeWindows() and anyWindowVisible() all walk this list: a window left out would stay
// open on closing and count as hidden.
constexpr AppWindow allWindows[] = {AppWindow::main, AppWindow::onboarding, AppWindow::correctLast};

} // namespace

Actions::Actions(Targets targets, QObject* parent) : QObject(parent), targets_(targets) {}

void Actions::toggleDictation() {
    targets_.dictation.toggle(DictationController::Destination::focusedField);
}

void Actions::toggleDictationToClipboard() {
    targets_.dictation.toggle(DictationController::Destination::clipboard);
}

void Actions::stopDictation() {
    // The controller keeps the dictation's own work alive; the task only reports its end.
    auto stopping = targets_.dictation.stopAndInsert();
    Q_UNUSED(stopping);
}

void Actions::pasteLast() {
    targets_.delivery.pasteLast();
}

void Actions::correctLast() {
    const auto entry = targets_.delivery.lastDictation();
    if (!windows_) return;
    if (!entry) {
        windows_->beep();
        return;
    }
    // The callback can run long after this method has returned. The guarded pointer turns null if
    // the actions are destroyed first, and the entry is copied, so the edit still belongs to this
    // dictation when a newer one has been made meanwhile.
    QPointer<Actions> self(this);
    windows_->showCorrectLast(QString::fromStdString(entry->text),
                              [self, entry = *entry](std::optional<QString> edited) {
                                  // No text means there is no edit to hand on.
                                  if (self && edited) self->targets_.delivery.corrected(entry, *edited);
                              });
}

void Actions::undoLearned() {
    targets_.dictation.undoLearned();
}

void Actions::shortcutPressed(core::GlobalShortcuts::Action action) {
    switch (action) {
    case core::GlobalShortcuts::Action::toggleDictation:
        toggleDictation();
        break;
    case core::GlobalShortcuts::Action::pasteLast:
        pasteLast();
        break;
    case core::GlobalShortcuts::Action::correctLast:
        correctLast();
        break;
    }
}

void Actions::showMain(std::optional<MainSection> section) {
    if (!windows_) return;
    if (section) windows_->selectSection(*section);
    windows_->show(AppWindow::main);
}

void Actions::reopen() {
    if (!windows_) return;
    // With only onboarding visible, onboarding is raised and the main window stays closed.
    if (!anyWindowVisible()) return showMain();
    for (const AppWindow window : allWindows)
        if (windows_->isVisible(window)) windows_->show(window);
}

void Actions::showOnboarding() {
    if (windows_) windows_->show(AppWindow::onboarding);
}

void Actions::resetOnboarding() {
    // Both values are stored before the window opens; launch() goes by the done flag, so
    // onboarding left halfway comes back at the next start.
    targets_.settings.setOnboardingStep(0);
    targets_.settings.setOnboardingDone(false);
    if (windows_) windows_->close(AppWindow::main);
    showOnboarding();
}

void Actions::closeWindows() {
    if (!windows_) return;
    for (const AppWindow window : allWindows)
        windows_->close(window);
}

void Actions::checkForUpdates() {
    showMain(MainSection::about);
    targets_.updates.checkNow();
}

void Actions::restartToUpdate() {
    targets_.updates.restartToUpdate();
}

void Actions::quit() {
    // Calling an empty std::function would throw.
    if (quit_)
        quit_();
    else
        QCoreApplication::quit();
}

bool Actions::anyWindowVisible() const {
    if (!windows_) return false;
    for (const AppWindow window : allWindows)
        if (windows_->isVisible(window)) return true;
    return false;
}

} // namespace sorvane::app
