#pragma once
// The three things the system must allow for dictation — hearing the microphone, seeing the dictation key
// and typing into other programs (accessibility), and reading the keyboards directly (input monitoring,
// the Wayland way of seeing the key) — with their states, the texts the pages show for them, and the
// one-line summary scripted runs print.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::core {

enum class Permission { microphone, accessibility, inputMonitoring };

// How text reaches native Wayland windows that are not on the accessibility bus (the keystrokes of the
// paste fallback), as the pages explain it.
enum class NativeKeys {
    notNeeded,       // an X11 session: every window takes XTest's keys
    portalAllowed,   // the desktop's Remote Desktop permission, granted
    portalToAllow,   // the desktop offers Remote Desktop; not allowed (yet)
    virtualKeyboard, // the compositor's virtual keyboard (wlroots desktops): nothing to allow
    none,            // no way: the text stays on the clipboard
};
enum class PermissionState { granted, denied, notDetermined };

using PermissionMap = std::map<Permission, PermissionState>;

namespace Permissions {
// In this order in every loop over permissions.
inline constexpr std::array<Permission, 3> allCases = {Permission::microphone, Permission::accessibility,
                                                       Permission::inputMonitoring};
// "microphone", "accessibility", "inputMonitoring".
std::string_view rawValue(Permission permission);
std::optional<Permission> fromRawValue(std::string_view raw);
// "granted", "denied", "notDetermined".
std::string_view rawValue(PermissionState state);
std::optional<PermissionState> stateFromRawValue(std::string_view raw);

// The row of a permission on the settings and onboarding pages.
std::string_view title(Permission permission);  // "Microphone", "Accessibility", "Input Monitoring"
std::string_view detail(Permission permission); // "Needed to hear your voice", …
// "permission.microphone"; the request button adds ".grant".
std::string identifier(Permission permission);

// The line under the permission rows on Wayland saying what typing into apps without accessibility needs;
// empty where nothing needs saying (an X11 session).
std::string_view nativeKeysNote(NativeKeys keys);

// "microphone=granted accessibility=denied inputMonitoring=notDetermined"; a permission missing from the
// map reads notDetermined.
std::string summary(const PermissionMap& states);
} // namespace Permissions

} // namespace sorvane::core
