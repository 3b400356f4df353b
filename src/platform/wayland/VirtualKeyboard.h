#pragma once
// Synthetic keys for native Wayland windows on compositors with the virtual-keyboard protocol
// (zwp_virtual_keyboard_manager_v1: sway, Hyprland, labwc, river and the other wlroots desktops). The
// keyboard it creates on the first seat carries keymaps of its own (OwnKeymap.h), so a chord or a text
// means the same on every layout the user may have chosen. Every call sends its keys and waits until the
// compositor has read them. Keys the compositor never routes (a protocol error, the compositor gone)
// make the keyboard unusable and every later call false. Main thread only.

#include "platform/KeySynthesizer.h"
#include "platform/wayland/OwnKeymap.h"

#include <QString>
#include <memory>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace sorvane::platform {

class VirtualKeyboard : public KeySynthesizer {
public:
    // Connects to the compositor in $WAYLAND_DISPLAY (or the given socket name).
    explicit VirtualKeyboard(const QString& socket = {});
    ~VirtualKeyboard() override;
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    // Whether the compositor offers the protocol and the keyboard was made.
    bool canSend() const override;
    core::NativeKeys nativeKeys() const override {
        return canSend() ? core::NativeKeys::virtualKeyboard : core::NativeKeys::none;
    }

    bool paste(PasteChord chord) override;
    bool type(const QString& text) override;

    // The global's name, as the compositor lists it.
    static constexpr const char* managerInterface = "zwp_virtual_keyboard_manager_v1";

private:
    bool send(const wayland::KeymapPiece& piece);
    bool uploadKeymap(const std::string& keymap);
    void readEvents();
    static void onGlobal(void* self, wl_registry* registry, unsigned name, const char* interface,
                         unsigned version);
    static void onGlobalRemove(void* self, wl_registry* registry, unsigned name);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool broken_ = false;
};

} // namespace sorvane::platform
