#pragma once
// A system-wide view of the keyboard for the dictation key: every key press and release, sorted into the
// few kinds the dictation key monitor tells apart, delivered on the main thread. Backends: XInput2 raw
// events on X11 (platform/x11), the keyboards' evdev devices on Wayland (platform/evdev). A hook never
// consumes a key, except Escape while `setEscapeGrabbed(true)` is in force where the backend can.

#include "core/settings/DictationKey.h"

#include <functional>

namespace sorvane::platform {

// What a key is, as far as the dictation key cares. The first four are the possible dictation keys, by
// the same names and values as core::DictationKey; `modifier` is any other modifier or lock key (Shift,
// Ctrl, Alt, Super, Caps Lock, …), `other` any ordinary key.
enum class KeyRole {
    menu = int(core::DictationKey::menu),
    rightAlt = int(core::DictationKey::rightAlt),
    rightSuper = int(core::DictationKey::rightSuper),
    rightControl = int(core::DictationKey::rightControl),
    escape,
    modifier,
    other
};

// The role of a dictation key's own key.
constexpr KeyRole roleOf(core::DictationKey key) {
    return KeyRole(int(key));
}

// One key going down or up. A key held down may report `pressed` again (auto-repeat) before its release.
struct KeyTransition {
    KeyRole role = KeyRole::other;
    bool pressed = false;
    bool operator==(const KeyTransition&) const = default;
};

class KeyboardHook {
public:
    using Receiver = std::function<void(const KeyTransition&)>;

    virtual ~KeyboardHook() = default;
    // Starts watching; false (and nothing changed) when the keyboard cannot be watched. Starting a
    // running hook does nothing and returns true.
    virtual bool start() = 0;
    // Stops watching and releases everything the hook holds (connections, devices, grabs).
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // While true, Escape is kept from the focused application (where the backend can do that); it is
    // still reported.
    virtual void setEscapeGrabbed(bool grabbed) = 0;
    // Receives every transition, on the main thread.
    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

protected:
    void deliver(const KeyTransition& transition) {
        if (receiver_) receiver_(transition);
    }

private:
    Receiver receiver_;
};

} // namespace sorvane::platform
