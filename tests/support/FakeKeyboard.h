#pragma once
// Stand-ins for the keyboard backends in unit tests: a KeyboardHook whose key transitions the test
// plays in, and a ShortcutGrabber that records what is held and refuses what the test says.

#include "platform/KeyboardHook.h"
#include "platform/ShortcutGrabber.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvane::testing {

class FakeKeyboardHook : public platform::KeyboardHook {
public:
    bool startResult = true;
    bool running = false;
    bool escapeGrabbed = false;

    bool start() override {
        if (startResult) running = true;
        return startResult;
    }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }
    void setEscapeGrabbed(bool grabbed) override { escapeGrabbed = grabbed; }

    void press(platform::KeyRole role) { deliver({role, true}); }
    void release(platform::KeyRole role) { deliver({role, false}); }
};

class FakeShortcutGrabber : public platform::ShortcutGrabber {
public:
    // Combinations "another program" holds: grabbing one is refused with "BadAccess".
    std::set<std::pair<std::uint32_t, std::uint32_t>> taken;
    std::map<Action, core::KeyCombination> held;
    std::vector<std::string> calls; // "grab toggleDictation", "release pasteLast", …

    std::optional<std::string> grab(Action action, const core::KeyCombination& combination) override {
        calls.push_back("grab " + std::string(core::GlobalShortcuts::name(action)));
        if (taken.count({combination.keyCode, combination.modifiers})) return "BadAccess";
        held[action] = combination;
        return std::nullopt;
    }
    void release(Action action) override {
        calls.push_back("release " + std::string(core::GlobalShortcuts::name(action)));
        held.erase(action);
    }

    bool holdsKeyboard = false; // like X11 grabs: the keyboard is held until the key is up
    bool holdsKeyboardUntilReleased() const override { return holdsKeyboard; }

    void press(Action action) { reportPressed(action); }
    void releaseKey(Action action) { reportReleased(action); }
    void refuseLater(Action action, const std::string& status) {
        held.erase(action);
        reportRefused(action, status);
    }
};

} // namespace sorvane::testing
