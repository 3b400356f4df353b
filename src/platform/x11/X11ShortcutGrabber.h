#pragma once
// System-wide hot keys as passive key grabs on the X11 root window, on a connection of their own. Each
// combination is grabbed once per Caps Lock and Num Lock state, so it works with either lock on; a
// combination another client holds is refused with "BadAccess". A held combination reports one press
// per press (auto-repeat is detected and skipped), and the release of its key, which ends the keyboard
// grab the press started. Grabs follow keymap changes.

#include "platform/ShortcutGrabber.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

union _XEvent; // Xlib's event, without Xlib's macros

namespace sorvane::platform {

namespace x11 {
class Connection;
}

class X11ShortcutGrabber : public ShortcutGrabber {
public:
    // The display is DISPLAY's when empty; the connection is made at the first grab.
    explicit X11ShortcutGrabber(QString displayName = {});
    ~X11ShortcutGrabber() override;

    std::optional<std::string> grab(Action action, const core::KeyCombination& combination) override;
    void release(Action action) override;
    bool holdsKeyboardUntilReleased() const override { return true; }

private:
    struct Grab {
        core::KeyCombination combination;
        unsigned keycode = 0;
        unsigned mask = 0;
        std::vector<unsigned> lockStates; // the lock masks actually grabbed
    };
    bool connect();
    std::optional<std::string> take(Grab& grab);
    void giveBack(const Grab& grab);
    void handle(::_XEvent& event);
    void regrabAll();

    QString displayName_;
    std::unique_ptr<x11::Connection> connection_;
    std::map<Action, Grab> grabs_;
    std::optional<unsigned> down_;     // the key code whose press was reported, until it is released
    std::optional<Action> downAction_; // the action of that press
};

} // namespace sorvane::platform
