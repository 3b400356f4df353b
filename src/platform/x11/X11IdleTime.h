#pragma once
// The user's idle time from the X server's screen-saver extension (XScreenSaver), which counts from the
// last key or pointer event of the whole session.

#include "platform/IdleTime.h"

#include <memory>
#include <optional>
#include <string>

namespace sorvane::platform {

namespace x11 {
class Connection;
}

class X11IdleTime : public IdleTime {
public:
    // The display named by DISPLAY, or the one given.
    explicit X11IdleTime(std::optional<std::string> display = std::nullopt);
    ~X11IdleTime() override;
    X11IdleTime(const X11IdleTime&) = delete;
    X11IdleTime& operator=(const X11IdleTime&) = delete;

    // None without a display or without the extension. Main thread only.
    std::optional<double> secondsSinceLastInput() override;

private:
    std::optional<std::string> name_;
    std::unique_ptr<x11::Connection> connection_;
    bool tried_ = false;
    bool extension_ = false;
};

} // namespace sorvane::platform
