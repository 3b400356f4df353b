#include "core/permissions/Permission.h"

#include "text/EnumNames.h"

namespace sorvane::core {

namespace {

constexpr EnumNames<Permission, 3> permissionNames{{{{Permission::microphone, "microphone"},
                                                     {Permission::accessibility, "accessibility"},
                                                     {Permission::inputMonitoring, "inputMonitoring"}}}};
constexpr EnumNames<PermissionState, 3> stateNames{{{{PermissionState::granted, "granted"},
                                                     {PermissionState::denied, "denied"},
                                                     {PermissionState::notDetermined, "notDetermined"}}}};

} // namespace

std::string_view Permissions::rawValue(Permission permission) {
    return permissionNames.rawValue(permission);
}

std::optional<Permission> Permissions::fromRawValue(std::string_view raw) {
    return permissionNames.fromRawValue(raw);
}

std::string_view Permissions::rawValue(PermissionState state) {
    return stateNames.rawValue(state);
}

std::optional<PermissionState> Permissions::stateFromRawValue(std::string_view raw) {
    return stateNames.fromRawValue(raw);
}

std::string_view Permissions::title(Permission permission) {
    switch (permission) {
    case Permission::microphone:
        return "Microphone";
    case Permission::accessibility:
        return "Accessibility";
    case Permission::inputMonitoring:
        return "Input Monitoring";
    }
    return "";
}

std::string_view Permissions::detail(Permission permission) {
    switch (permission) {
    case Permission::microphone:
        return "Needed to hear your voice";
    case Permission::accessibility:
        return "Lets Sorvane notice the shortcut and type into any app";
    case Permission::inputMonitoring:
        return "Optional backup for the shortcut";
    }
    return "";
}

std::string_view Permissions::nativeKeysNote(NativeKeys keys) {
    switch (keys) {
    case NativeKeys::notNeeded:
        return "";
    case NativeKeys::portalAllowed:
        return "Apps without accessibility get your text as keystrokes: Remote Desktop is allowed";
    case NativeKeys::portalToAllow:
        return "To type into apps without accessibility, allow Remote Desktop when your desktop asks; "
               "until then their text stays on the clipboard";
    case NativeKeys::virtualKeyboard:
        return "Apps without accessibility get your text as keystrokes from a virtual keyboard";
    case NativeKeys::none:
        return "This desktop lets no app type into others: apps without accessibility get your text on "
               "the clipboard";
    }
    return "";
}

std::string Permissions::identifier(Permission permission) {
    return "permission." + std::string(rawValue(permission));
}

std::string Permissions::summary(const PermissionMap& states) {
    std::string out;
    for (const auto p : allCases) {
        // find() leaves the map unchanged, and looping over allCases fixes the order and prints
        // all three even for an empty map.
        const auto it = states.find(p);
        if (!out.empty()) out += ' ';
        out += std::string(rawValue(p)) + "=" +
               std::string(rawValue(it == states.end() ? PermissionState::notDetermined : it->second));
    }
    return out;
}

} // namespace sorvane::core
