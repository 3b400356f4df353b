#pragma once
// The keyboard seen through XInput2 raw key events of the root window, on a connection of its own:
// every press and release reaches it whatever window has the focus and whoever holds a grab, without
// grabbing anything. Escape is grabbed on the root window only while it is to be kept from the focused
// application. Events of XTest devices that Sorvane announced as its own (OwnKeystrokes) are dropped;
// the X server does not send raw events for auto-repeat.

#include "platform/KeyboardHook.h"
#include "platform/OwnKeystrokes.h"

#include <QString>
#include <memory>
#include <set>
#include <vector>

union _XEvent; // Xlib's event, without Xlib's macros

namespace sorvane::platform {

namespace x11 {
class Connection;
}

class X11KeyboardHook : public KeyboardHook {
public:
    // The display is DISPLAY's when empty.
    explicit X11KeyboardHook(OwnKeystrokes& own, QString displayName = {});
    ~X11KeyboardHook() override;

    // False without an X server or without XInput 2.2.
    bool start() override;
    void stop() override;
    bool isRunning() const override;
    void setEscapeGrabbed(bool grabbed) override;

private:
    void handle(::_XEvent& event);
    void findXTestDevices();
    KeyRole role(unsigned keycode) const;
    void grabEscape();
    void ungrabEscape();

    OwnKeystrokes& own_;
    QString displayName_;
    std::unique_ptr<x11::Connection> connection_;
    int xinputOpcode_ = 0;
    std::set<int> xtestDevices_;
    bool escapeWanted_ = false;
    std::vector<unsigned> escapeGrabs_; // key codes of Escape grabbed with any modifiers
    std::vector<std::pair<unsigned, unsigned>> escapeLockGrabs_; // (key code, lock mask) fallback grabs
};

} // namespace sorvane::platform
