/*
 * Keeps announced keystrokes in a queue, oldest first, and strikes them off as they are seen. Both
 * `claim` and `waiting` drop expired entries before they look.
 */
#include "platform/OwnKeystrokes.h"

#include <algorithm>

namespace sorvane::platform {

OwnKeystrokes::OwnKeystrokes(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

void OwnKeystrokes::expect(std::uint32_t keycode, bool pressed) {
    forgetExpired();
    expected_.push_back({keycode, pressed, clock_()});
}

bool OwnKeystrokes::claim(std::uint32_t keycode, bool pressed) {
    forgetExpired();
    const auto match = std::find_if(expected_.begin(), expected_.end(), [&](const Expected& e) {
        return e.keycode == keycode && e.pressed == pressed;
    });
    if (match == expected_.end()) return false;
    // With A down, A up and B down waiting, claiming B down empties the queue.
    expected_.erase(expected_.begin(), match + 1);
    return true;
}

std::size_t OwnKeystrokes::waiting() {
    forgetExpired();
    return expected_.size();
}

void OwnKeystrokes::forgetExpired() {
    const auto now = clock_();
    // Entries are pushed in clock order, so the first young one ends the search.
    while (!expected_.empty() && now - expected_.front().at >= lifetime)
        expected_.pop_front();
}

} // namespace sorvane::platform
