/*
 * Maps permissions and their states to fixed names and back, and supplies the wording shown for
 * them. The rawValue() functions hold the spellings: the reverse lookups, identifier() and
 * summary() all go through them, so changing a name there changes it in each of these.
 */
#include "core/permissions/Permission.h"

namespace sorvane::core {

std::string_view Permissions::rawValue(Permission permission) {
    switch (permission) {
    case Permission::microphone:
        return "microphone";
    case Permission::accessibility:
        return "accessibility";
    case Permission::inputMonitoring:
        return "inputMonitoring";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new enumerator lacks a case.
    return "microphone";
}

// Compares exactly, including case; "Microphone" gives none.
std::optional<Permission> Permissions::fromRawValue(std::string_view raw) {
    for (const auto p : allCases)
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

std::string_view Permissions::rawValue(PermissionState state) {
    switch (state) {
    case PermissionState::granted:
        return "granted";
    case PermissionState::denied:
        return "denied";
    case PermissionState::notDetermined:
        return "notDetermined";
    }
    return "notDetermined";
}

std::optional<PermissionState> Permissions::stateFromRawValue(std::string_view raw) {
    // A new state must be added to this list as well, or its name will not be read back.
    for (const auto s : {PermissionState::granted, PermissionState::denied, PermissionState::notDetermined})
        if (rawValue(s) == raw) return s;
    return std::nullopt;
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
