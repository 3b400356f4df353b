#pragma once
// What the application model asks of the windows, which the interface layer provides: the main window
// (on a page), the onboarding window and the correct-last window, shown on demand, kept after closing and
// reused (the correct-last window is made anew each time). The interface calls
// Application::windowWillClose when one of them closes.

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
    // A new correct-last window for a text; done receives the edited text, or none when dismissed, and
    // is called once.
    virtual void showCorrectLast(const QString& original,
                                 std::function<void(std::optional<QString>)> done) = 0;
    // Shows or hides the application in the task bar.
    virtual bool setTaskBarPresence(bool shown) = 0;
    // The desktop's attention sound.
    virtual void beep() = 0;
};

} // namespace sorvane::app
