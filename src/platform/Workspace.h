#pragma once
// The application the user is working in: the program of the active window, with its process id, its
// application id (which plays the role of a bundle identifier in every table of the application) and a
// name to show. The X11 implementation lives in platform/x11.

#include <cstdint>
#include <optional>
#include <string>

namespace sorvane::platform {

struct FrontmostApplication {
    std::optional<std::string> name; // readable name (desktop entry Name, else the window class)
    std::string appId;               // empty when the window names none
    std::int64_t pid = 0;            // 0 when the window does not say

    bool operator==(const FrontmostApplication&) const = default;
};

class Workspace {
public:
    virtual ~Workspace() = default;
    // The program of the active window; none when no window is active (or there is no display).
    virtual std::optional<FrontmostApplication> frontmost() = 0;
};

} // namespace sorvane::platform
