/*
 * Swaps in a handler that records the error code, with an XSync before each swap so that errors
 * reach the handler they belong to.
 */
#include "platform/x11/ErrorTrap.h"

namespace sorvane::platform {

namespace {

// Shared by all traps; setting one clears it.
int trappedError = 0;

int recordError(Display*, XErrorEvent* event) {
    trappedError = event->error_code;
    return 0;
}

} // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    trappedError = 0;
    previous_ = XSetErrorHandler(recordError);
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

bool ErrorTrap::failed() {
    XSync(display_, False);
    return trappedError != 0;
}

} // namespace sorvane::platform
