#pragma once
// The application's own entry among the programs the desktop starts at login.

#include <stdexcept>

namespace sorvane::platform {

class LoginItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LoginItem {
public:
    virtual ~LoginItem() = default;
    // Whether the desktop will start the application at the next login, read from the system each time.
    virtual bool isEnabled() const = 0;
    // Adds or removes the entry; throws LoginItemError with a description of what failed.
    virtual void enable() = 0;
    virtual void disable() = 0;
};

} // namespace sorvane::platform
