#pragma once
// Synthetic keystrokes: the paste chord sent to the focused window. Any modifier key still held (the
// dictation key's, a shortcut's) is released first so the chord is not read as another shortcut. The
// XTest implementation lives in platform/x11; OwnKeystrokes.h says how the key monitor tells these
// keystrokes from the user's.

namespace sorvane::platform {

enum class PasteChord {
    ctrlV,      // text fields
    ctrlShiftV, // terminal emulators
};

class KeySynthesizer {
public:
    virtual ~KeySynthesizer() = default;
    // Sends the chord; false when no keystroke could be sent (no display, no XTest).
    virtual bool paste(PasteChord chord) = 0;
};

} // namespace sorvane::platform
