#pragma once
// Every Xlib connection Sorvane opens of its own (the key monitor, the global shortcuts, the synthetic
// keys, the active window, the idle time): events are read when the socket is readable (a
// QSocketNotifier on the main thread, no polling), requests that may fail run through `checked`, which
// waits for the server and returns the first error instead of letting Xlib end the process, and a lost
// server marks the connection dead instead of exiting. It also keeps what the key users need of the
// keymap: the first keysym of every key code and the modifier masks of Alt, Super and Num Lock,
// refreshed when the mapping changes. Main thread only.

#include "platform/KeyTable.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QSocketNotifier;
// Xlib's types, declared here so that including this header does not bring Xlib's macros (Bool, Status,
// None, …) in front of Qt's headers.
struct _XDisplay;
union _XEvent;

namespace sorvane::platform::x11 {

using Display = ::_XDisplay;
using XEvent = ::_XEvent;
using Window = unsigned long;
using KeySym = unsigned long;

class Connection {
public:
    using EventHandler = std::function<void(XEvent&)>;

    // Connects to the display (DISPLAY when empty); null when there is no X server to talk to.
    static std::unique_ptr<Connection> open(const QString& displayName = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }
    Window root() const { return root_; }
    // False once the server went away; nothing more is read or sent then.
    bool alive() const { return !lost_; }

    // Every event read on the connection, on the main thread. Keymap changes are taken into account
    // before the handler sees the MappingNotify.
    void setEventHandler(EventHandler handler) { handler_ = std::move(handler); }

    // Sends the requests and waits for the server to process them; the first X error code they caused
    // (Success when none).
    int checked(const std::function<void()>& requests);
    // Hands over events Xlib has already read (a round trip may read some without the socket firing).
    void dispatchPending();

    // The first keysym of a key code (NoSymbol for an unused one).
    KeySym keysym(unsigned keycode) const;
    // Every key code whose first keysym is one of these.
    std::vector<unsigned> keycodes(std::initializer_list<KeySym> keysyms) const;
    // The X modifier mask of a shortcut modifier.
    unsigned mask(KeyTable::Modifier modifier) const;
    // The masks of a shortcut modifier set (core::ModifierBits).
    unsigned maskOfBits(std::uint32_t bits) const;
    // The lock states a grab must cover to work with Caps Lock and Num Lock on: none, Caps, Num, both.
    std::vector<unsigned> lockCombinations() const;
    // Shortcut modifiers only, without the lock bits and the pointer buttons.
    unsigned shortcutMask() const;
    // The modifier bit Num Lock sets (0 when no key sets one).
    unsigned numLockMask() const { return numLockMask_; }
    // The modifiers of a mask for log lines, each followed by "+" ("Ctrl+Alt+"); empty for none.
    QString maskName(unsigned mask) const;

    // The name of an X error code for log lines ("BadAccess").
    static QString errorName(int code);

private:
    explicit Connection(Display* display);
    void readKeymap();
    void markLost();

    Display* display_;
    Window root_;
    std::unique_ptr<QSocketNotifier> notifier_;
    EventHandler handler_;
    bool lost_ = false;
    std::shared_ptr<bool> destroyed_ = std::make_shared<bool>(false);
    int minKeycode_ = 8;
    std::vector<KeySym> firstKeysyms_;
    unsigned altMask_ = 0, superMask_ = 0, numLockMask_ = 0;
};

} // namespace sorvane::platform::x11
