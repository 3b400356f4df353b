/*
 * Answers permission questions by asking the matching part of the desktop, and carries out the
 * requests to change them. state() reduces each check to granted or denied, with no third answer.
 * Asking either starts a separate settings program or passes the request on to accessibility_.
 */
#include "platform/desktop/DesktopAccess.h"

#include "platform/evdev/EvdevKeyboardHook.h"
#include "platform/x11/XInputPresence.h"

#include <QProcess>
#include <QStandardPaths>

namespace sorvane::platform {

using core::Permission;
using core::PermissionState;

PermissionState DesktopAccess::state(Permission permission) {
    bool granted = false;
    switch (permission) {
    case Permission::microphone:
        granted = inputs_.hasInput();
        break;
    case Permission::accessibility:
        // Both must hold: with the accessibility bus enabled but no XInput 2, the permission still
        // reads as denied.
        granted = accessibility_.enabled() && hasXInput2();
        break;
    case Permission::inputMonitoring:
        granted = EvdevKeyboardHook::anyReadable();
        break;
    }
    return granted ? PermissionState::granted : PermissionState::denied;
}

bool DesktopAccess::openSoundSettings() {
    // The first sound settings program the desktop has, in order of how specific it is to sound.
    const QStringList candidates[] = {{"pavucontrol"},
                                      {"pavucontrol-qt"},
                                      {"gnome-control-center", "sound"},
                                      {"systemsettings", "kcm_pulseaudio"},
                                      {"xfce4-pulseaudio-plugin"}};
    for (const auto& command : candidates) {
        const QString program = QStandardPaths::findExecutable(command.front());
        // A program that is missing or fails to start leads to the next candidate. The first word
        // is the program and the rest its arguments, here "gnome-control-center" and "sound".
        if (!program.isEmpty() && QProcess::startDetached(program, command.mid(1))) return true;
    }
    return false;
}

void DesktopAccess::enableAccessibility() {
    accessibility_.enable();
}

} // namespace sorvane::platform
