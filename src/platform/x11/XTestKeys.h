#pragma once
// The paste chord through XTest: modifier keys still held are released, then Ctrl(+Shift)+V is pressed
// and released. The X server reports these keystrokes as coming from its XTEST keyboard device, which
// is how the dictation-key monitor knows them (SyntheticKeystrokes.h).

#include "platform/KeySynthesizer.h"

typedef struct _XDisplay Display;

namespace sorvane::platform {

class XTestKeys : public KeySynthesizer {
public:
    // Opens a connection of its own to the display in $DISPLAY.
    XTestKeys();
    ~XTestKeys() override;

    bool paste(PasteChord chord) override;

private:
    Display* display_ = nullptr;
    bool hasXTest_ = false;
};

} // namespace sorvane::platform
