#pragma once
// The keyboard read straight from the kernel's evdev devices (/dev/input/event*), for Wayland sessions
// where an X11 client sees no keys of native windows. Readable to members of the `input` group (the
// "input monitoring" permission). Every keyboard that can be opened is read through a QSocketNotifier;
// keyboards plugged in later are picked up when the folder changes. The kernel's auto-repeat arrives
// as repeated presses. Nothing can be kept from the compositor here, so Escape is reported but never
// consumed.

#include "platform/KeyboardHook.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QFileSystemWatcher;
class QSocketNotifier;

namespace sorvane::platform {

class EvdevKeyboardHook : public KeyboardHook {
public:
    explicit EvdevKeyboardHook(QString directory = QStringLiteral("/dev/input"));
    ~EvdevKeyboardHook() override;

    // Opens every readable keyboard of the folder; false when there is none.
    bool start() override;
    void stop() override;
    bool isRunning() const override { return running_; }
    // Evdev offers no way to hold back one key from the compositor; Escape stays reported only.
    void setEscapeGrabbed(bool) override {}

    // Reads input events from an open, non-blocking descriptor (a device node, or a pipe in tests) and
    // takes ownership of it. The hook counts as running from then on.
    void addDevice(int fd, const QString& path = {});
    // How many devices are being read.
    std::size_t deviceCount() const { return devices_.size(); }

    // What an evdev key code is to the dictation key.
    static KeyRole role(std::uint16_t code);
    // Whether the folder holds an event device this process may read (the input monitoring check).
    static bool anyReadable(const QString& directory = QStringLiteral("/dev/input"));

private:
    struct Device;
    void scan();
    void read(int fd);
    void remove(int fd);
    void handleEvent(Device& device, std::uint16_t type, std::uint16_t code, std::int32_t value);
    void resync(Device& device);

    QString directory_;
    bool running_ = false;
    std::map<int, std::shared_ptr<Device>> devices_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
};

} // namespace sorvane::platform
