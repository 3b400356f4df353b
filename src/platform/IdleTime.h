#pragma once
// How long the user has left the computer alone: the seconds since the last input event of any kind
// (keys, pointer). Asked when deciding whether an update may be installed without bothering anyone.

#include <optional>

namespace sorvane::platform {

class IdleTime {
public:
    virtual ~IdleTime() = default;
    // None when the session cannot tell (no display server to ask).
    virtual std::optional<double> secondsSinceLastInput() = 0;
};

} // namespace sorvane::platform
