#include "platform/wayland/ForeignToplevels.h"

#include "core/apps/DesktopEntries.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QSocketNotifier>
#include <cstring>
#include <wayland-client.h>

namespace sorvane::platform {

struct ForeignToplevelListeners {
    using Self = ForeignToplevels;

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        auto* self = static_cast<Self*>(data);
        if (self->manager_ || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0)
            return;
        self->manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, 1));
        zwlr_foreign_toplevel_manager_v1_add_listener(self->manager_, &manager, self);
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener registry{global, globalRemove};

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<Self*>(data);
        self->windows_.emplace(handle, Self::Window{});
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &window, self);
    }
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
        auto* self = static_cast<Self*>(data);
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        self->manager_ = nullptr;
    }
    static constexpr zwlr_foreign_toplevel_manager_v1_listener manager{toplevel, finished};

    static Self::Window* of(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto& windows = static_cast<Self*>(data)->windows_;
        const auto it = windows.find(handle);
        return it == windows.end() ? nullptr : &it->second;
    }
    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* id) {
        if (auto* w = of(data, handle)) w->pendingAppId = id ? id : "";
    }
    static void output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
        auto* w = of(data, handle);
        if (!w) return;
        w->pendingActivated = false;
        const auto* values = static_cast<const uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) w->pendingActivated = true;
    }
    // A window's changes count together, once the compositor says they are complete.
    static void done(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        if (auto* w = of(data, handle)) {
            w->appId = w->pendingAppId;
            w->activated = w->pendingActivated;
        }
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        static_cast<Self*>(data)->windows_.erase(handle);
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    static constexpr zwlr_foreign_toplevel_handle_v1_listener window{title, appId, output, output,
                                                                     state, done,  closed};
};

ForeignToplevels::ForeignToplevels(std::vector<std::filesystem::path> folders)
    : folders_(folders.empty() ? core::DesktopEntries::applicationFolders() : std::move(folders)) {
    display_ = wl_display_connect(nullptr);
    if (!display_) return;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &ForeignToplevelListeners::registry, this);
    // The globals, then the windows the manager announces.
    if (wl_display_roundtrip(display_) < 0 || !manager_ || wl_display_roundtrip(display_) < 0) {
        disconnect();
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { dispatch(); });
}

ForeignToplevels::~ForeignToplevels() {
    disconnect();
}

bool ForeignToplevels::available() const {
    return display_ && manager_;
}

void ForeignToplevels::dispatch() {
    // Readable: wl_display_dispatch reads what came and does not wait.
    if (display_ && wl_display_dispatch(display_) < 0) disconnect();
}

void ForeignToplevels::disconnect() {
    notifier_.reset();
    if (!display_) return;
    for (const auto& [handle, window] : windows_)
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    windows_.clear();
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    manager_ = nullptr;
    if (registry_) wl_registry_destroy(registry_);
    registry_ = nullptr;
    wl_display_disconnect(display_);
    display_ = nullptr;
}

std::optional<FrontmostApplication> ForeignToplevels::frontmost() {
    if (!available()) return std::nullopt;
    // Whatever the compositor sent up to now (a focus change just before the question) counts.
    if (wl_display_roundtrip(display_) < 0) {
        disconnect();
        return std::nullopt;
    }
    for (const auto& [handle, window] : windows_) {
        if (!window.activated) continue;
        FrontmostApplication app;
        app.appId = window.appId;
        auto name = names_.find(app.appId);
        if (name == names_.end())
            name = names_
                       .emplace(app.appId, core::DesktopEntries::readableName(
                                               folders_, {app.appId}, "", core::DesktopEntries::userLocale()))
                       .first;
        app.name = name->second ? name->second : app.appId.empty() ? std::nullopt : std::optional(app.appId);
        return app;
    }
    return std::nullopt;
}

} // namespace sorvane::platform
