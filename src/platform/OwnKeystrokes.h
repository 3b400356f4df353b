#pragma once
// Keystrokes Sorvane synthesises itself (the inserter's Ctrl+V through XTest, and the release of a held
// dictation-key modifier around it) must not reach the dictation key monitor as if the user typed them.
//
// The rule, shared by whoever synthesises keys and the X11 key monitor:
//   - before sending a key transition through XTest, the sender calls `expect(keycode, pressed)` with the
//     X key code and direction, in the order it sends them;
//   - the key monitor calls `claim(keycode, pressed)` for each event that comes from an XTest device; a
//     claimed event is Sorvane's own and is ignored;
//   - an event from an XTest device that was not expected (xdotool, test drivers, other programs) counts
//     as the user's.
// Expectations are forgotten after `lifetime`, so a transition that never arrives cannot hide a later
// keystroke of another program for long. One instance is shared by the inserter and the key monitor
// (both take it in their constructors); it is used on the main thread only.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

namespace sorvane::platform {

class OwnKeystrokes {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds lifetime{1000};

    // The clock is for tests; by default the steady clock.
    explicit OwnKeystrokes(Clock clock = {});

    // Announces one transition about to be sent through XTest.
    void expect(std::uint32_t keycode, bool pressed);
    // Whether an XTest event is one Sorvane announced. Matches the oldest waiting announcement of that
    // transition; older announcements before it are taken as lost and dropped.
    bool claim(std::uint32_t keycode, bool pressed);
    // Announcements still waiting (for tests and diagnostics).
    std::size_t waiting();

private:
    struct Expected {
        std::uint32_t keycode;
        bool pressed;
        std::chrono::steady_clock::time_point at;
    };
    void forgetExpired();

    Clock clock_;
    std::deque<Expected> expected_;
};

} // namespace sorvane::platform
