#pragma once
// The paste chord through XTest: modifier keys still held are released, then Ctrl(+Shift)+V is pressed
// and released. Every transition is announced to OwnKeystrokes first, so the dictation-key monitor knows
// it for Sorvane's own.

#include "platform/KeySynthesizer.h"
#include "platform/OwnKeystrokes.h"

typedef struct _XDisplay Display;

namespace sorvane::platform {

class XTestKeys : public KeySynthesizer {
public:
    // Opens a connection of its own to the display in $DISPLAY. own must outlive this.
    explicit XTestKeys(OwnKeystrokes& own);
    ~XTestKeys() override;

    bool paste(PasteChord chord) override;

private:
    void send(unsigned keycode, bool pressed);

    OwnKeystrokes& own_;
    Display* display_ = nullptr;
    bool hasXTest_ = false;
};

} // namespace sorvane::platform
