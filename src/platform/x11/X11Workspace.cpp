/*
 * Asks the X server which window is active, then reads that window's identity and turns it into an
 * application id and a name. The property helpers copy Xlib's data into C++ values, so nothing of
 * Xlib's outlives a call. frontmost() runs its requests inside one checked() call and uses the
 * results only if no error came back; readableName() then works from those strings and caches its
 * answers.
 */
#include "platform/x11/X11Workspace.h"

#include "core/apps/DesktopEntries.h"
#include "platform/x11/Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <vector>

namespace sorvane::platform {

namespace {

// The items of a window property of the given format, or none.
std::optional<std::vector<unsigned char>> property(Display* display, Window window, const char* name,
                                                   Atom type, int format) {
    // With True the atom is only looked up, not created: a name nobody has interned can't be a
    // property of any window.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return std::nullopt;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Offset and length count 32-bit units, so at most 4096 bytes are read; False keeps the
    // property on the window.
    if (XGetWindowProperty(display, window, atom, 0, 1024, False, type, &actualType, &actualFormat, &items,
                           &remaining, &data) != Success) {
        return std::nullopt;
    }
    std::optional<std::vector<unsigned char>> out;
    // On a type mismatch the call still succeeds but delivers no items, hence these checks. A
    // returned vector is never empty.
    if (data && actualType == type && actualFormat == format && items > 0) {
        // Format 32 items are longs in Xlib's memory, whatever their wire size.
        const std::size_t size = format == 32 ? items * sizeof(long) : items * std::size_t(format / 8);
        out.emplace(data, data + size);
    }
    if (data) XFree(data);
    return out;
}

std::optional<unsigned long> cardinal(Display* display, Window window, const char* name, Atom type) {
    const auto value = property(display, window, name, type, 32);
    if (!value) return std::nullopt;
    // Reading the first item needs no size check, because property() gives no value for zero
    // items.
    return *reinterpret_cast<const unsigned long*>(value->data());
}

std::string utf8(Display* display, Window window, const char* name) {
    const Atom type = XInternAtom(display, "UTF8_STRING", False);
    const auto value = property(display, window, name, type, 8);
    if (!value) return {};
    std::string out(value->begin(), value->end());
    // Keeps the text before the first NUL, so a terminator or a second string doesn't end up in
    // the id.
    if (const auto nul = out.find('\0'); nul != std::string::npos) out.erase(nul);
    return out;
}

} // namespace

X11Workspace::X11Workspace() : connection_(x11::Connection::open()) {}

X11Workspace::~X11Workspace() = default;

std::optional<FrontmostApplication> X11Workspace::frontmost() {
    if (!connection_ || !connection_->alive()) return std::nullopt;
    Display* display = connection_->display();
    FrontmostApplication app;
    std::string instance, windowClass, gtkId, kdeId;
    bool found = false;
    // The window may go away between two of these requests: its errors fail the whole question.
    const int error = connection_->checked([&] {
        const auto active = cardinal(display, connection_->root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        if (!active || *active == None) return;
        // Tells a run without errors that found no active window from one that has a window to
        // describe.
        found = true;
        Window window = *active;
        // A dialog may leave its identity to the window it belongs to.
        for (int hop = 0; hop < 2 && window != None; ++hop) {
            if (const auto pid = cardinal(display, window, "_NET_WM_PID", XA_CARDINAL))
                app.pid = std::int64_t(*pid);
            gtkId = utf8(display, window, "_GTK_APPLICATION_ID");
            kdeId = utf8(display, window, "_KDE_NET_WM_DESKTOP_FILE");
            XClassHint hint{};
            if (XGetClassHint(display, window, &hint)) {
                instance = hint.res_name ? hint.res_name : "";
                windowClass = hint.res_class ? hint.res_class : "";
                if (hint.res_name) XFree(hint.res_name);
                if (hint.res_class) XFree(hint.res_class);
            }
            // A process id, class or GTK id ends the search. Otherwise the second and last round
            // reads the window this one is transient for, overwriting both ids.
            if (app.pid != 0 || !windowClass.empty() || !gtkId.empty()) break;
            Window owner = None;
            if (!XGetTransientForHint(display, window, &owner)) owner = None;
            window = owner;
        }
    });
    if (error != Success || !found) return std::nullopt;

    // With no GTK id, a KDE id of "org.kde.kate" wins over the class "kate".
    app.appId = !gtkId.empty() ? gtkId : !kdeId.empty() ? kdeId : windowClass;
    app.name = readableName(gtkId, kdeId, instance, windowClass);
    if (!app.name && !windowClass.empty()) app.name = windowClass;
    return app;
}

std::optional<std::string> X11Workspace::readableName(const std::string& gtkId, const std::string& kdeId,
                                                      const std::string& instance,
                                                      const std::string& windowClass) {
    // The line breaks keep the parts apart: "a" with "bc" and "ab" with "c" get different keys.
    const std::string key = gtkId + '\n' + kdeId + '\n' + instance + '\n' + windowClass;
    // A failed lookup is cached as well, so an application without a matching entry is not
    // searched for again.
    if (const auto it = names_.find(key); it != names_.end()) return it->second;
    std::vector<std::string> ids;
    for (const auto* id : {&gtkId, &kdeId, &windowClass, &instance})
        if (!id->empty()) ids.push_back(*id);
    auto name = core::DesktopEntries::readableName(core::DesktopEntries::applicationFolders(), ids,
                                                   windowClass, core::DesktopEntries::userLocale());
    names_.emplace(key, name);
    return name;
}

} // namespace sorvane::platform
