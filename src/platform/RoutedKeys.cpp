/*
 * Asks anew on each send whether an X window has the focus. If one does, the X path's answer is
 * final, even when false; otherwise the native paths are tried in list order until one returns
 * true.
 */
#include "platform/RoutedKeys.h"

namespace sorvane::platform {

// x and onXWindow must both be set, since they are used without a check; native may be empty.
RoutedKeys::RoutedKeys(std::unique_ptr<KeySynthesizer> x, std::vector<std::unique_ptr<KeySynthesizer>> native,
                       std::function<bool()> onXWindow)
    : x_(std::move(x)), native_(std::move(native)), onXWindow_(std::move(onXWindow)) {}

bool RoutedKeys::paste(PasteChord chord) {
    if (onXWindow_()) return x_->paste(chord);
    for (const auto& path : native_)
        if (path->paste(chord)) return true;
    return false;
}

bool RoutedKeys::type(const QString& text) {
    if (onXWindow_()) return x_->type(text);
    for (const auto& path : native_)
        if (path->type(text)) return true;
    return false;
}

bool RoutedKeys::reachesNativeFocus() const {
    if (onXWindow_()) return false;
    for (const auto& path : native_)
        if (path->canSend()) return true;
    return false;
}

// Leaves the focus out of account, unlike reachesNativeFocus().
core::NativeKeys RoutedKeys::nativeKeys() const {
    for (const auto& path : native_)
        if (path->canSend()) return path->nativeKeys();
    return native_.empty() ? core::NativeKeys::none : native_.front()->nativeKeys();
}

} // namespace sorvane::platform
