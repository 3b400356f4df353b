// The permission checks against the headless session's real servers: the audio server's inputs, the
// accessibility bus's IsEnabled (followed as it changes, and turned on by a request) and XInput 2.
#include "audio_session.h"
#include "platform/desktop/DesktopAccess.h"

#include <gtest/gtest.h>

using sorvane::core::Permission;
using sorvane::core::PermissionState;
using sorvane::platform::DesktopAccess;
namespace t = sorvane::testing;

namespace {

bool setAccessibility(bool on) {
    return t::run("dbus-send",
                  {"--session", "--dest=org.a11y.Bus", "--type=method_call", "--print-reply", "/org/a11y/bus",
                   "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                   QString("variant:boolean:") + (on ? "true" : "false")})
        .has_value();
}

} // namespace

TEST(Permissions, AccessibilityFollowsTheBusAndARequestTurnsItOn) {
    DesktopAccess access;
    EXPECT_EQ(access.state(Permission::accessibility), PermissionState::granted);
    ASSERT_TRUE(setAccessibility(false));
    EXPECT_TRUE(
        t::waitUntil([&] { return access.state(Permission::accessibility) == PermissionState::denied; }));
    access.enableAccessibility();
    EXPECT_TRUE(
        t::waitUntil([&] { return access.state(Permission::accessibility) == PermissionState::granted; }));
}

TEST(Permissions, TheMicrophoneIsGrantedWhileTheServerOffersAnInput) {
    DesktopAccess access;
    EXPECT_EQ(access.state(Permission::microphone), PermissionState::granted);
    // A second microphone comes and goes: still granted throughout.
    const auto module = t::loadMicrophone("second_mic", "Second");
    ASSERT_TRUE(module);
    EXPECT_EQ(access.state(Permission::microphone), PermissionState::granted);
    ASSERT_TRUE(t::pactl({"unload-module", QString::number(*module)}));
    // Without any input (only the monitors of sinks are left) the microphone is denied, and granted again
    // when one comes back.
    ASSERT_TRUE(t::pactl({"unload-module", "module-remap-source"}));
    EXPECT_TRUE(
        t::waitUntil([&] { return access.state(Permission::microphone) == PermissionState::denied; }));
    ASSERT_TRUE(t::loadMicrophone("back_mic", "Back"));
    EXPECT_TRUE(
        t::waitUntil([&] { return access.state(Permission::microphone) == PermissionState::granted; }));
}
