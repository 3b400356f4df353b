#pragma once
// What the application's actions ask of the windows, which the interface provides: the main window (on a
// page), the onboarding window and the correct-last window, shown on demand, kept after closing and
// reused (the correct-last window is made anew each time). The interface announces every change of their
// visibility through Application::windowsChanged.

#include <QString>
#include <functional>
#include <optional>

namespace sorvane::app {

// The pages of the main window, in sidebar order.
enum class MainSection { home, dictionary, snippets, style, settings, about };

enum class AppWindow { main, onboarding, correctLast };

class WindowHost {
public:
    virtual ~WindowHost() = default;

    // Makes the window if needed, raises and focuses it.
    virtual void show(AppWindow window) = 0;
    virtual void close(AppWindow window) = 0;
    virtual bool isVisible(AppWindow window) const = 0;
    // The main window's page (also while it is hidden: it opens there).
    virtual void selectSection(MainSection section) = 0;
    // A new correct-last window for a text (an earlier one closes); done receives the edited text, or none
    // when dismissed, and is called once; the window closes with it.
    virtual void showCorrectLast(const QString& original,
                                 std::function<void(std::optional<QString>)> done) = 0;
    // The desktop's attention sound.
    virtual void beep() = 0;
};

} // namespace sorvane::app
