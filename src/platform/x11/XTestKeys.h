#pragma once
// Synthetic keys through XTest: the paste chords (Ctrl+V, Ctrl+Shift+V, Shift+Insert) and text typed key
// by key. Modifier keys still held are released first. Typing looks every character up in the keyboard
// layout in use (the current group, with the modifiers of its level), so it is right on any layout; a
// character no key carries is put on a spare key code (one without symbols) and the key code given back
// a little while after the last typing (programs read the changed keymap only when they come to the
// key: given back at once, the character would be lost). Every transition is announced to OwnKeystrokes
// first, so the dictation-key monitor knows it for Sorvane's own.

#include "platform/KeySynthesizer.h"
#include "platform/OwnKeystrokes.h"

#include <QTimer>
#include <chrono>
#include <map>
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

    // How long spare key codes keep the symbols they were lent after the last typing.
    static constexpr std::chrono::milliseconds giveBackAfter{3000};

private:
    bool usable() const;
    // Takes the lent symbols off the spare key codes.
    void giveBack();
    void send(unsigned keycode, bool pressed);
    void releaseHeldModifiers();

    OwnKeystrokes& own_;
    std::unique_ptr<x11::Connection> connection_;
    bool hasXTest_ = false;
    std::map<unsigned, unsigned long> lent_; // spare key code → the keysym it carries for now
    std::unique_ptr<QTimer> giveBackTimer_ = std::make_unique<QTimer>();
};

} // namespace sorvane::platform
