#pragma once
// When a downloaded update may be installed without bothering the user.

namespace sorvane::core::QuietMoment {

// Idle seconds needed by default.
inline constexpr double defaultThreshold = 600;

// True exactly when no application window is open, no dictation is in progress and the user has been
// idle for at least threshold seconds.
constexpr bool isQuiet(bool windowOpen, bool dictating, double idleSeconds, double threshold) {
    return !windowOpen && !dictating && idleSeconds >= threshold;
}

} // namespace sorvane::core::QuietMoment
