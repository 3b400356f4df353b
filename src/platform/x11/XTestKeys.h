#pragma once
// The paste chord through XTest: modifier keys still held are released, then Ctrl(+Shift)+V is pressed
// and released. Every transition is announced to OwnKeystrokes first, so the dictation-key monitor knows
// it for Sorvane's own.

#include "platform/KeySynthesizer.h"
#include "platform/OwnKeystrokes.h"

#include <memory>

namespace sorvane::platform {

namespace x11 {
class Connection;
}

class XTestKeys : public KeySynthesizer {
public:
    // Opens a connection of its own to the display in $DISPLAY. own must outlive this.
    explicit XTestKeys(OwnKeystrokes& own);
    ~XTestKeys() override;

    bool paste(PasteChord chord) override;

private:
    void send(unsigned keycode, bool pressed);

    OwnKeystrokes& own_;
    std::unique_ptr<x11::Connection> connection_;
    bool hasXTest_ = false;
};

} // namespace sorvane::platform
