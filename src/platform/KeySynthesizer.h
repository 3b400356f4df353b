#pragma once
// Synthetic keystrokes: the paste chord sent to the focused window, or a text typed key by key where a
// window takes no paste. Any modifier key still held (the dictation key's, a shortcut's) is released
// first so the keys are not read as another shortcut. XTest (platform/x11) reaches X windows, XWayland's
// included; the desktop portal (platform/portal) and the virtual keyboard (platform/wayland) reach native
// Wayland windows; RoutedKeys picks between them. OwnKeystrokes.h says how the key monitor tells these
// keystrokes from the user's.

#include "core/permissions/Permission.h"

#include <QString>

namespace sorvane::platform {

enum class PasteChord {
    ctrlV,       // text fields
    ctrlShiftV,  // terminal emulators
    shiftInsert, // X terminals (xterm and its kin), which paste the PRIMARY selection
};

class KeySynthesizer {
public:
    virtual ~KeySynthesizer() = default;
    // Sends the chord; false when no keystroke could be sent (no display, no XTest).
    virtual bool paste(PasteChord chord) = 0;
    // Types text as the key presses that produce its characters in the keyboard layout in use (keys the
    // layout lacks are lent a spare key code for the moment); line breaks are Return, tabs Tab. False
    // when nothing could be typed (no display, no XTest, a character no key can carry), before any key
    // was sent.
    virtual bool type(const QString& text) = 0;
    // Whether keys can be sent at all (false without the display, the protocol or the user's consent).
    virtual bool canSend() const { return true; }
    // Whether the keys would go to a focused window the X server does not list (a native Wayland
    // window): there a program may take them although no frontmost window is known.
    virtual bool reachesNativeFocus() const { return false; }
    // How native Wayland windows get these keys, for the permission pages.
    virtual core::NativeKeys nativeKeys() const { return core::NativeKeys::notNeeded; }
};

} // namespace sorvane::platform
