#pragma once
// The frontmost application in a Wayland session, where the X server (XWayland) sees its own windows
// only: the window system's answer when an X window is active, else the program on the accessibility
// bus whose window is active — the application of its focused element, with the process id the bus
// knows for that program's connection. Its application id is the desktop entry that starts the
// process's program (so it matches the X11 ids of GTK and KDE programs), else the name the program
// gives itself on the bus, else its program's name. When no program on the bus has an active window, a
// second source of native windows may answer.

#include "platform/Workspace.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sorvane::platform {

class AtspiWorkspace : public Workspace {
public:
    // windows answers for X windows (none when no X window is active); others, asked last, for native
    // windows of programs not on the bus (the compositor's own list of windows). Either may be null.
    // Desktop entries are looked for in folders (by default the XDG application folders).
    explicit AtspiWorkspace(std::unique_ptr<Workspace> windows, std::unique_ptr<Workspace> others = nullptr,
                            std::vector<std::filesystem::path> folders = {});
    ~AtspiWorkspace() override;

    std::optional<FrontmostApplication> frontmost() override;

private:
    // The program on the accessibility bus with the active window.
    std::optional<FrontmostApplication> onTheBus();
    FrontmostApplication describe(std::int64_t pid, const std::string& busName);

    std::unique_ptr<Workspace> windows_;
    std::unique_ptr<Workspace> others_;
    std::vector<std::filesystem::path> folders_;
    bool available_ = false;
    // What was found per process and the name it gives itself; programs rarely change while we run.
    std::map<std::pair<std::int64_t, std::string>, FrontmostApplication> known_;
};

} // namespace sorvane::platform
