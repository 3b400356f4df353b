#include "platform/x11/X11KeyboardHook.h"

#include "platform/Log.h"
#include "platform/x11/Connection.h"

#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <cstring>

namespace sorvane::platform {

X11KeyboardHook::X11KeyboardHook(OwnKeystrokes& own, QString displayName)
    : own_(own), displayName_(std::move(displayName)) {}

X11KeyboardHook::~X11KeyboardHook() {
    stop();
}

bool X11KeyboardHook::start() {
    if (isRunning()) return true;
    stop(); // a connection whose server went away
    auto connection = x11::Connection::open(displayName_);
    if (!connection) return false;
    Display* display = connection->display();
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &xinputOpcode_, &event, &error)) return false;
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
        return false;

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask raw{XIAllMasterDevices, sizeof bits, bits};
    unsigned char hierarchyBits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchyBits, XI_HierarchyChanged);
    XIEventMask hierarchy{XIAllDevices, sizeof hierarchyBits, hierarchyBits};
    const int failure = connection->checked([&] {
        XISelectEvents(display, connection->root(), &raw, 1);
        XISelectEvents(display, connection->root(), &hierarchy, 1);
    });
    if (failure != Success) return false;

    connection->setEventHandler([this](XEvent& e) { handle(e); });
    connection_ = std::move(connection);
    findXTestDevices();
    if (escapeWanted_) grabEscape();
    return true;
}

void X11KeyboardHook::stop() {
    if (!connection_) return;
    ungrabEscape();
    connection_.reset(); // closing the connection also ends anything the server still held for it
    // After a lost server ungrabEscape() returns early and leaves its lists filled. They are
    // emptied here, so that key codes of the old connection are not taken for grabs of the next
    // one.
    escapeGrabs_.clear();
    escapeLockGrabs_.clear();
    xtestDevices_.clear();
}

bool X11KeyboardHook::isRunning() const {
    return connection_ && connection_->alive();
}

void X11KeyboardHook::setEscapeGrabbed(bool grabbed) {
    if (grabbed == escapeWanted_) return;
    // Stored before the running check, so that a later start() finds the wish.
    escapeWanted_ = grabbed;
    if (!isRunning()) return;
    if (grabbed)
        grabEscape();
    else
        ungrabEscape();
}

void X11KeyboardHook::grabEscape() {
    Display* display = connection_->display();
    const Window root = connection_->root();
    for (unsigned keycode : connection_->keycodes({XK_Escape})) {
        const int anyModifier = connection_->checked(
            [&] { XGrabKey(display, int(keycode), AnyModifier, root, False, GrabModeAsync, GrabModeAsync); });
        if (anyModifier == Success) {
            escapeGrabs_.push_back(keycode);
            continue;
        }
        // Someone holds Escape with some modifier: take every other combination that can come (the
        // dictation key itself is a modifier), each with every lock state, and log the ones refused.
        const unsigned modifiers[] = {ShiftMask, ControlMask, Mod1Mask, Mod3Mask, Mod4Mask, Mod5Mask};
        const unsigned lockBits = LockMask | connection_->numLockMask();
        std::vector<unsigned> combinations{0};
        for (const unsigned bit : modifiers) {
            if (bit & lockBits) continue;
            const std::size_t n = combinations.size();
            for (std::size_t i = 0; i < n; ++i)
                combinations.push_back(combinations[i] | bit);
        }
        for (const unsigned held : combinations) {
            int refused = Success;
            for (unsigned locks : connection_->lockCombinations()) {
                const unsigned mask = held | locks;
                const int result = connection_->checked([&] {
                    XGrabKey(display, int(keycode), mask, root, False, GrabModeAsync, GrabModeAsync);
                });
                if (result == Success)
                    escapeLockGrabs_.emplace_back(keycode, mask);
                else
                    refused = result;
            }
            if (refused != Success)
                systemLog(QStringLiteral("Sorvane: could not capture %1Escape (%2)")
                              .arg(connection_->maskName(held), x11::Connection::errorName(refused)));
        }
    }
}

void X11KeyboardHook::ungrabEscape() {
    if (!isRunning()) return;
    Display* display = connection_->display();
    const Window root = connection_->root();
    connection_->checked([&] {
        // A grab is undone with the same modifiers it was made with, which is why the two kinds
        // are kept in separate lists.
        for (unsigned keycode : escapeGrabs_)
            XUngrabKey(display, int(keycode), AnyModifier, root);
        for (const auto& [keycode, locks] : escapeLockGrabs_)
            XUngrabKey(display, int(keycode), locks, root);
    });
    escapeGrabs_.clear();
    escapeLockGrabs_.clear();
}

void X11KeyboardHook::findXTestDevices() {
    // Built from nothing each time, because a removed device's id may later belong to another
    // device.
    xtestDevices_.clear();
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(connection_->display(), XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        // Every master device has an XTest slave named "… XTEST keyboard".
        if (devices[i].use == XISlaveKeyboard && std::strstr(devices[i].name, "XTEST"))
            xtestDevices_.insert(devices[i].deviceid);
    }
    if (devices) XIFreeDeviceInfo(devices);
}

KeyRole X11KeyboardHook::role(unsigned keycode) const {
    const KeySym sym = connection_->keysym(keycode);
    // The role follows the keysym, not the position of the key. AltGr yields ISO_Level3_Shift in
    // many layouts and Alt_R in others, so both count as the right Alt key. The named right-hand
    // modifiers must come before the default, which would report them as plain modifiers; Shift_L,
    // for example, ends up there.
    switch (sym) {
    case XK_Menu:
        return KeyRole::menu;
    case XK_Alt_R:
    case XK_ISO_Level3_Shift:
        return KeyRole::rightAlt;
    case XK_Super_R:
        return KeyRole::rightSuper;
    case XK_Control_R:
        return KeyRole::rightControl;
    case XK_Escape:
        return KeyRole::escape;
    default:
        return IsModifierKey(sym) ? KeyRole::modifier : KeyRole::other;
    }
}

void X11KeyboardHook::handle(XEvent& event) {
    // The connection has already read the new keymap at this point. The old grabs are undone by
    // the key codes stored in the lists, then the new codes are looked up.
    if (event.type == MappingNotify && event.xmapping.request == MappingKeyboard && escapeWanted_) {
        // Escape may sit on another key code now.
        ungrabEscape();
        grabEscape();
        return;
    }
    // Core key events only come from the Escape grab: the grab has done its work by taking them.
    if (event.type != GenericEvent || event.xcookie.extension != xinputOpcode_) return;
    Display* display = connection_->display();
    // The payload of a generic event is fetched separately and belongs to the caller, so every
    // path from here on has to free it once.
    if (!XGetEventData(display, &event.xcookie)) return;
    const int type = event.xcookie.evtype;
    if (type == XI_HierarchyChanged) {
        XFreeEventData(display, &event.xcookie);
        findXTestDevices();
        return;
    }
    if (type != XI_RawKeyPress && type != XI_RawKeyRelease) {
        XFreeEventData(display, &event.xcookie);
        return;
    }
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    const unsigned keycode = unsigned(raw->detail);
    const bool pressed = type == XI_RawKeyPress;
    const bool fromXTest = xtestDevices_.count(raw->sourceid) > 0;
    // raw points into this payload; what is needed from it has been copied out above.
    XFreeEventData(display, &event.xcookie);
    // claim() is asked only about XTest events, so a press of the same key on a real keyboard is
    // delivered without consulting it.
    if (fromXTest && own_.claim(keycode, pressed)) return;
    deliver({role(keycode), pressed});
}

} // namespace sorvane::platform
