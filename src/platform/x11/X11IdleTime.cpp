#include "platform/x11/X11IdleTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace sorvane::platform {

X11IdleTime::X11IdleTime(std::optional<std::string> display) : name_(std::move(display)) {}

X11IdleTime::~X11IdleTime() {
    if (display_) XCloseDisplay(display_);
}

std::optional<double> X11IdleTime::secondsSinceLastInput() {
    if (!tried_) {
        // One connection of its own, opened on first use and kept: the question comes every half minute.
        tried_ = true;
        display_ = XOpenDisplay(name_ ? name_->c_str() : nullptr);
        int event = 0, error = 0;
        extension_ = display_ && XScreenSaverQueryExtension(display_, &event, &error);
    }
    if (!extension_) return std::nullopt;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return std::nullopt;
    std::optional<double> seconds;
    if (XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info)) seconds = info->idle / 1000.0;
    XFree(info);
    return seconds;
}

} // namespace sorvane::platform
