#pragma once
// Synthetic keys through XTest: the paste chords (Ctrl+V, Ctrl+Shift+V, Shift+Insert) and text typed key
// by key. Modifier keys still held are released first. Typing looks every character up in the keyboard
// layout in use (the current group, with the modifiers of its level), so it is right on any layout; a
// character no key carries is put on a spare key code (one without symbols) for the moment and the key
// code given back afterwards. Every transition is announced to OwnKeystrokes first, so the dictation-key
// monitor knows it for Sorvane's own.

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
    bool type(const QString& text) override;

private:
    bool usable() const;
    void send(unsigned keycode, bool pressed);
    void releaseHeldModifiers();

    OwnKeystrokes& own_;
    std::unique_ptr<x11::Connection> connection_;
    bool hasXTest_ = false;
};

} // namespace sorvane::platform
