#pragma once
// System-wide hot keys as the global shortcuts see them: take a key combination for one action, give it
// back, and hear when it is pressed and, where the backend holds the keyboard while it is down, when
// its key is up again. Backends: key grabs on the X11 root window (platform/x11) and the
// desktop portal's GlobalShortcuts interface on Wayland (platform/portal).

#include "core/settings/Shortcuts.h"

#include <functional>
#include <optional>
#include <string>

namespace sorvane::platform {

class ShortcutGrabber {
public:
    using Action = core::GlobalShortcuts::Action;
    using PressHandler = std::function<void(Action)>;
    // An action the backend could not keep, with the reason in the backend's words ("BadAccess").
    using RefusalHandler = std::function<void(Action, const std::string& status)>;
    using ReleaseHandler = std::function<void(Action)>;

    virtual ~ShortcutGrabber() = default;
    // Takes the combination for the action (an action holds at most one; grab only after release).
    // Returns the reason when it is refused at once; none when it is held, or pending with a backend
    // that answers later through the refusal handler.
    virtual std::optional<std::string> grab(Action action, const core::KeyCombination& combination) = 0;
    // Gives the action's combination back; nothing happens when it holds none.
    virtual void release(Action action) = 0;
    // Whether a press keeps the whole keyboard to this program until the combination's key is up (an
    // X11 key grab): keys sent to another window before then come back here instead. Such a backend
    // reports the release.
    virtual bool holdsKeyboardUntilReleased() const { return false; }

    // Presses of held combinations, one per press (auto-repeat is not reported), on the main thread.
    void setPressHandler(PressHandler handler) { pressed_ = std::move(handler); }
    void setRefusalHandler(RefusalHandler handler) { refused_ = std::move(handler); }
    // The key of a reported press is up again (and the keyboard free), on the main thread.
    void setReleaseHandler(ReleaseHandler handler) { released_ = std::move(handler); }

protected:
    void reportPressed(Action action) {
        if (pressed_) pressed_(action);
    }
    void reportRefused(Action action, const std::string& status) {
        if (refused_) refused_(action, status);
    }
    void reportReleased(Action action) {
        if (released_) released_(action);
    }

private:
    PressHandler pressed_;
    RefusalHandler refused_;
    ReleaseHandler released_;
};

} // namespace sorvane::platform
