#include "platform/x11/X11IdleTime.h"

#include "platform/x11/Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace sorvane::platform {

X11IdleTime::X11IdleTime(std::optional<std::string> display) : name_(std::move(display)) {}

X11IdleTime::~X11IdleTime() = default;

std::optional<double> X11IdleTime::secondsSinceLastInput() {
    if (!tried_) {
        // One connection of its own, opened on first use and kept: the question comes every half minute.
        tried_ = true;
        connection_ = x11::Connection::open(name_ ? QString::fromStdString(*name_) : QString());
        int event = 0, error = 0;
        extension_ = connection_ && XScreenSaverQueryExtension(connection_->display(), &event, &error);
    }
    if (!extension_ || !connection_->alive()) return std::nullopt;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return std::nullopt;
    std::optional<double> seconds;
    if (XScreenSaverQueryInfo(connection_->display(), connection_->root(), info)) seconds = info->idle / 1000.0;
    XFree(info);
    return seconds;
}

} // namespace sorvane::platform
