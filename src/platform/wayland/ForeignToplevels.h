#pragma once
// The frontmost native window on wlroots compositors (sway, Hyprland, labwc, Wayfire), from their
// foreign-toplevel-management protocol: the toplevel window in the "activated" state, with its
// application id ("foot") and the readable name of the desktop entry named after it. The compositor
// does not say which process a window belongs to (the pid is 0). Found this way are native programs that
// are not on the accessibility bus, terminals among them. GNOME and KDE do not offer the protocol to
// ordinary programs: there frontmost() is always none. Main thread only.

#include "platform/Workspace.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace sorvane::platform {

class ForeignToplevels : public Workspace {
public:
    // Connects to the compositor of $WAYLAND_DISPLAY. Desktop entries are looked for in folders (by
    // default the XDG application folders).
    explicit ForeignToplevels(std::vector<std::filesystem::path> folders = {});
    ~ForeignToplevels() override;

    // Whether the compositor offers the protocol (and is still connected).
    bool available() const;
    std::optional<FrontmostApplication> frontmost() override;

    // What the compositor told of one window; the listeners of the protocol fill it in.
    struct Window {
        std::string appId, pendingAppId;
        bool activated = false, pendingActivated = false;
    };

private:
    void dispatch();
    void disconnect();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<zwlr_foreign_toplevel_handle_v1*, Window> windows_;
    std::vector<std::filesystem::path> folders_;
    std::map<std::string, std::optional<std::string>> names_; // readable name per application id

    friend struct ForeignToplevelListeners;
};

} // namespace sorvane::platform
