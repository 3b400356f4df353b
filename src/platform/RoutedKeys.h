#pragma once
// The synthetic keys of a Wayland session: XTest while an XWayland window has the focus, else the first
// of the native paths (the desktop portal, the virtual keyboard) that can send them. A path that cannot
// send anything says so before any key went out, so the next one is tried; when none can, the call is
// false and the text stays on the clipboard.

#include "platform/KeySynthesizer.h"

#include <functional>
#include <memory>
#include <vector>

namespace sorvane::platform {

class RoutedKeys : public KeySynthesizer {
public:
    // onXWindow tells whether an X window has the keyboard focus; native holds the paths for native
    // windows in order of preference.
    RoutedKeys(std::unique_ptr<KeySynthesizer> x, std::vector<std::unique_ptr<KeySynthesizer>> native,
               std::function<bool()> onXWindow);

    bool paste(PasteChord chord) override;
    bool type(const QString& text) override;
    bool reachesNativeFocus() const override;
    // The first native path that can send; else what the first one needs (the portal's permission).
    core::NativeKeys nativeKeys() const override;

private:
    std::unique_ptr<KeySynthesizer> x_;
    std::vector<std::unique_ptr<KeySynthesizer>> native_;
    std::function<bool()> onXWindow_;
};

} // namespace sorvane::platform
