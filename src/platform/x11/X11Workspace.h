#pragma once
// The frontmost application on X11: the active window (_NET_ACTIVE_WINDOW, kept by the window manager),
// its _NET_WM_PID, its application id (_GTK_APPLICATION_ID, else _KDE_NET_WM_DESKTOP_FILE, else the
// WM_CLASS class) and a readable name from the matching desktop entry, else the window class.

#include "platform/Workspace.h"

#include <map>
#include <memory>
#include <string>

namespace sorvane::platform {

namespace x11 {
class Connection;
}

class X11Workspace : public Workspace {
public:
    // Opens a connection of its own to the display in $DISPLAY (none: frontmost() is always none).
    X11Workspace();
    ~X11Workspace() override;

    std::optional<FrontmostApplication> frontmost() override;

private:
    std::optional<std::string> readableName(const std::string& gtkId, const std::string& kdeId,
                                            const std::string& instance, const std::string& windowClass);

    std::unique_ptr<x11::Connection> connection_;
    // Desktop entries found per window identity; they rarely change while we run.
    std::map<std::string, std::optional<std::string>> names_;
};

} // namespace sorvane::platform
