#include "platform/wayland/VirtualKeyboard.h"

#include "platform/Log.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QSocketNotifier>
#include <chrono>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace sorvane::platform {

namespace {

std::uint32_t nowMs() {
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

VirtualKeyboard::VirtualKeyboard(const QString& socket) {
    const QByteArray name = socket.toLocal8Bit();
    display_ = wl_display_connect(socket.isEmpty() ? nullptr : name.constData());
    if (!display_) return;
    static const wl_registry_listener listener = {&VirtualKeyboard::onGlobal,
                                                  &VirtualKeyboard::onGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    if (wl_display_roundtrip(display_) < 0 || !manager_ || !seat_) return;
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
    // A compositor that refuses this client answers the request with a protocol error.
    if (wl_display_roundtrip(display_) < 0) {
        broken_ = true;
        return;
    }
    // Events (globals coming and going) are read as they come, so the compositor never finds our
    // socket full.
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

VirtualKeyboard::~VirtualKeyboard() {
    notifier_.reset();
    if (!display_) return;
    if (keyboard_) zwp_virtual_keyboard_v1_destroy(keyboard_);
    if (manager_) zwp_virtual_keyboard_manager_v1_destroy(manager_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

void VirtualKeyboard::onGlobal(void* self, wl_registry* registry, unsigned name, const char* interface,
                               unsigned version) {
    auto* keys = static_cast<VirtualKeyboard*>(self);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !keys->seat_) {
        keys->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 &&
               !keys->manager_) {
        keys->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
    (void)version;
}

void VirtualKeyboard::onGlobalRemove(void*, wl_registry*, unsigned) {}

void VirtualKeyboard::readEvents() {
    if (wl_display_dispatch(display_) < 0) {
        broken_ = true;
        notifier_->setEnabled(false);
    }
}

bool VirtualKeyboard::canSend() const {
    return keyboard_ && !broken_ && wl_display_get_error(display_) == 0;
}

bool VirtualKeyboard::uploadKeymap(const std::string& keymap) {
    // The compositor maps the keymap from a file: a memory file, sized with the closing NUL.
    const int fd = memfd_create("sorvane-keymap", MFD_CLOEXEC);
    if (fd < 0) return false;
    const std::size_t size = keymap.size() + 1;
    bool written = ftruncate(fd, off_t(size)) == 0;
    for (std::size_t done = 0; written && done < size;) {
        const ssize_t n = write(fd, keymap.c_str() + done, size - done);
        if (n <= 0)
            written = false;
        else
            done += std::size_t(n);
    }
    if (written)
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, std::uint32_t(size));
    close(fd); // the request holds its own duplicate until it is sent
    return written;
}

bool VirtualKeyboard::send(const wayland::KeymapPiece& piece) {
    if (!uploadKeymap(piece.keymap)) return false;
    std::uint32_t mods = 0;
    zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
    for (const wayland::KeyEvent& e : piece.events) {
        zwp_virtual_keyboard_v1_key(keyboard_, nowMs(), e.key,
                                    e.pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                              : WL_KEYBOARD_KEY_STATE_RELEASED);
        if (e.modsDepressed != mods) {
            mods = e.modsDepressed;
            zwp_virtual_keyboard_v1_modifiers(keyboard_, mods, 0, 0, 0);
        }
    }
    // The compositor answers the round trip after it has handled every key before it.
    if (wl_display_roundtrip(display_) < 0) {
        broken_ = true;
        systemLog(QStringLiteral("Sorvane: the compositor closed the virtual keyboard"));
        return false;
    }
    return true;
}

bool VirtualKeyboard::paste(PasteChord chord) {
    if (!canSend()) return false;
    const auto piece = wayland::OwnKeymap::chord(chord);
    return piece && send(*piece);
}

bool VirtualKeyboard::type(const QString& text) {
    if (!canSend()) return false;
    const auto pieces = wayland::OwnKeymap::typing(text);
    if (!pieces) return false;
    for (const auto& piece : *pieces)
        if (!send(piece)) return false;
    return true;
}

} // namespace sorvane::platform
