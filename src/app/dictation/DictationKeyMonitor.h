#pragma once
// The dictation key monitor: watches the keyboard (through a platform KeyboardHook) for the one key the
// user dictates with and reports four events to the dictation controller — the key went down, it went
// up, Escape was pressed while a recording wants it, another key was pressed while the key is held.
// Repeated presses of the held key are not reported again; other modifiers pressed with it are no chord.
// Nothing is consumed except Escape while `isCapturingEscape` is set.

#include "core/settings/DictationKey.h"
#include "platform/KeyboardHook.h"

#include <functional>
#include <memory>

namespace sorvane::app {

class DictationKeyMonitor {
public:
    enum class Event { pressed, released, escape, chord };

    explicit DictationKeyMonitor(std::unique_ptr<platform::KeyboardHook> hook);
    ~DictationKeyMonitor();
    DictationKeyMonitor(const DictationKeyMonitor&) = delete;
    DictationKeyMonitor& operator=(const DictationKeyMonitor&) = delete;

    // The key watched; may change while running (a key held at the change stays down until the new
    // key is pressed and released).
    core::DictationKey key() const { return key_; }
    void setKey(core::DictationKey key) { key_ = key; }

    // The receiver of events, called on the main thread.
    std::function<void(Event)> onEvent;

    // Set while listening: Escape is reported and kept from the focused application.
    bool isCapturingEscape() const { return capturingEscape_; }
    void setCapturingEscape(bool capturing);

    // Starts watching; false when the keyboard cannot be watched (nothing changes then). Starting a
    // running monitor returns true.
    bool start();
    void stop();
    bool isRunning() const;
    // Whether the watched key is down, as last seen.
    bool isDown() const { return isDown_; }

    // One key transition, as the hook reports it.
    void handle(const platform::KeyTransition& transition);

private:
    void report(Event event);

    std::unique_ptr<platform::KeyboardHook> hook_;
    core::DictationKey key_ = core::DictationKeys::defaultKey;
    bool capturingEscape_ = false;
    bool isDown_ = false;
};

} // namespace sorvane::app
