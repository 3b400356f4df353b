#include "platform/x11/X11ShortcutGrabber.h"

#include "platform/KeyTable.h"
#include "platform/x11/Connection.h"

#include <X11/XKBlib.h>
#include <utility>

namespace sorvane::platform {

X11ShortcutGrabber::X11ShortcutGrabber(QString displayName) : displayName_(std::move(displayName)) {}

X11ShortcutGrabber::~X11ShortcutGrabber() {
    for (const auto& [action, grab] : grabs_)
        giveBack(grab);
}

bool X11ShortcutGrabber::connect() {
    if (connection_ && connection_->alive()) return true;
    connection_ = x11::Connection::open(displayName_);
    if (!connection_) return false;
    // Auto-repeat then shows as presses without releases in between, which are easy to skip.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(connection_->display(), True, &supported);
    connection_->setEventHandler([this](XEvent& e) { handle(e); });
    return true;
}

std::optional<std::string> X11ShortcutGrabber::grab(Action action, const core::KeyCombination& combination) {
    release(action);
    for (const auto& [other, held] : grabs_)
        if (held.combination == combination) return "already registered";
    if (!connect()) return "no X display";
    Grab grab{combination, 0, 0, {}};
    if (auto refused = take(grab)) return refused;
    grabs_[action] = grab;
    return std::nullopt;
}

void X11ShortcutGrabber::release(Action action) {
    const auto it = grabs_.find(action);
    if (it == grabs_.end()) return;
    giveBack(it->second);
    if (down_ == it->second.keycode) down_.reset();
    if (downAction_ == action) downAction_.reset();
    grabs_.erase(it);
}

std::optional<std::string> X11ShortcutGrabber::take(Grab& grab) {
    const auto keysym = KeyTable::keysym(grab.combination.keyCode);
    if (!keysym) return "no such key";
    Display* display = connection_->display();
    grab.keycode = XKeysymToKeycode(display, KeySym(*keysym));
    if (grab.keycode == 0) return "no such key";
    grab.mask = connection_->maskOfBits(grab.combination.modifiers);
    grab.lockStates.clear();
    for (unsigned locks : connection_->lockCombinations()) {
        const int error = connection_->checked([&] {
            XGrabKey(display, int(grab.keycode), grab.mask | locks, connection_->root(), False, GrabModeAsync,
                     GrabModeAsync);
        });
        if (error != Success) {
            // Keep nothing of a combination that is only partly ours.
            giveBack(grab);
            grab.lockStates.clear();
            return x11::Connection::errorName(error).toStdString();
        }
        grab.lockStates.push_back(locks);
    }
    return std::nullopt;
}

void X11ShortcutGrabber::giveBack(const Grab& grab) {
    if (!connection_ || !connection_->alive()) return;
    Display* display = connection_->display();
    connection_->checked([&] {
        for (unsigned locks : grab.lockStates)
            XUngrabKey(display, int(grab.keycode), grab.mask | locks, connection_->root());
    });
}

void X11ShortcutGrabber::regrabAll() {
    for (auto& [action, grab] : grabs_)
        giveBack(grab);
    down_.reset();
    downAction_.reset();
    std::vector<std::pair<Action, std::string>> refused;
    for (auto it = grabs_.begin(); it != grabs_.end();) {
        if (auto why = take(it->second)) {
            refused.emplace_back(it->first, *why);
            it = grabs_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [action, why] : refused)
        reportRefused(action, why);
}

void X11ShortcutGrabber::handle(XEvent& event) {
    if (event.type == MappingNotify) {
        // Key codes or modifier masks may have moved: grab the same keys again where they are now.
        if (event.xmapping.request != MappingPointer) regrabAll();
        return;
    }
    if (event.type == KeyRelease) {
        if (down_ != event.xkey.keycode) return;
        down_.reset();
        // The grab the press started ends with this release.
        if (const auto action = std::exchange(downAction_, std::nullopt)) reportReleased(*action);
        return;
    }
    if (event.type != KeyPress) return;
    const unsigned keycode = event.xkey.keycode;
    const unsigned mods = event.xkey.state & connection_->shortcutMask();
    for (const auto& [action, grab] : grabs_) {
        if (grab.keycode != keycode || grab.mask != mods) continue;
        if (down_ == keycode) return; // auto-repeat of the press already reported
        down_ = keycode;
        downAction_ = action;
        reportPressed(action);
        return;
    }
}

} // namespace sorvane::platform
