#pragma once
// Catches the X errors of a few requests instead of letting Xlib's default handler end the process (a
// window can vanish between reading _NET_ACTIVE_WINDOW and reading its properties). Main thread only.

#include <X11/Xlib.h>

namespace sorvane::platform {

class ErrorTrap {
public:
    // Flushes earlier requests (their errors are not ours) and starts catching.
    explicit ErrorTrap(Display* display);
    // Waits for the requests made meanwhile, then stops catching.
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Whether any request since the trap was set failed (waits for the server's answers).
    bool failed();

private:
    Display* display_;
    XErrorHandler previous_;
};

} // namespace sorvane::platform
