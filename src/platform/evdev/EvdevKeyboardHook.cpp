/*
 * Reads key events from evdev descriptors on the Qt event loop and delivers each as a key role
 * with a pressed flag. scan() opens the keyboards of the folder and hands them to addDevice(),
 * whose notifier calls read(); read() cuts the bytes into events for handleEvent(). Each device
 * remembers its held keys, so that resync() and remove() can deliver the changes no event
 * announced. The receiver may call stop() from inside a delivery, so devices are shared pointers
 * with a closed flag that is checked before going on.
 */
#include "platform/evdev/EvdevKeyboardHook.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sorvane::platform {

namespace {

constexpr std::size_t eventSize = sizeof(input_event);

// The kernel packs one bit per code, lowest bit first: KEY_A is 30, so it is bit 6 of byte 3. The
// caller keeps the bit within the array.
bool hasBit(const unsigned char* bits, unsigned bit) {
    return bits[bit / 8] & (1u << (bit % 8));
}

// Buttons of mice, joysticks and tablets share the key event type; they are not keys.
bool isKey(std::uint16_t code) {
    return code < BTN_MISC || code >= KEY_OK;
}

bool isKeyboard(int fd) {
    unsigned char types[EV_MAX / 8 + 1] = {};
    unsigned char keys[KEY_MAX / 8 + 1] = {};
    // Mice report EV_KEY too, for their buttons, so the key bits below decide. A descriptor that
    // is no event device fails the ioctl and is refused.
    if (ioctl(fd, EVIOCGBIT(0, sizeof types), types) < 0 || !hasBit(types, EV_KEY)) return false;
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) < 0) return false;
    // One of these is enough: KEY_A finds ordinary keyboards, the others are keys that role()
    // tells apart, so a small keypad with just a Menu key is accepted.
    for (unsigned code : {KEY_A, KEY_RIGHTCTRL, KEY_RIGHTALT, KEY_RIGHTMETA, KEY_COMPOSE})
        if (hasBit(keys, code)) return true;
    return false;
}

} // namespace

struct EvdevKeyboardHook::Device {
    int fd = -1;
    QString path;
    QSocketNotifier* notifier = nullptr;
    std::vector<char> partial;    // the start of an event whose end has not arrived yet
    std::set<std::uint16_t> held; // keys down on this device, as last seen
    bool dropping = false;        // the kernel dropped events: ignore up to the next report, then resync
    bool closed = false;

    // Stops reading and closes the descriptor. The notifier goes later: this may run inside its signal.
    void close() {
        if (closed) return;
        closed = true;
        // Disabled before the descriptor closes, so that the notifier does not watch a number the
        // system may hand out again.
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
    }
};

EvdevKeyboardHook::EvdevKeyboardHook(QString directory) : directory_(std::move(directory)) {}

EvdevKeyboardHook::~EvdevKeyboardHook() {
    stop();
}

KeyRole EvdevKeyboardHook::role(std::uint16_t code) {
    switch (code) {
    case KEY_COMPOSE: // the Menu key of PC keyboards
        return KeyRole::menu;
    case KEY_RIGHTALT:
        return KeyRole::rightAlt;
    case KEY_RIGHTMETA:
        return KeyRole::rightSuper;
    case KEY_RIGHTCTRL:
        return KeyRole::rightControl;
    case KEY_ESC:
        return KeyRole::escape;
    case KEY_LEFTCTRL:
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT:
    case KEY_LEFTALT:
    case KEY_LEFTMETA:
    case KEY_CAPSLOCK:
    case KEY_NUMLOCK:
    case KEY_FN:
        return KeyRole::modifier;
    default:
        return KeyRole::other;
    }
}

bool EvdevKeyboardHook::anyReadable(const QString& directory) {
    const QDir dir(directory);
    // Device nodes are not regular files, so QDir lists them just with QDir::System. Any readable
    // event device counts here, keyboard or not.
    for (const QString& name : dir.entryList({QStringLiteral("event*")}, QDir::System | QDir::Files)) {
        if (::access(QFile::encodeName(dir.filePath(name)).constData(), R_OK) == 0) return true;
    }
    return false;
}

bool EvdevKeyboardHook::start() {
    if (running_) return true;
    scan();
    // Without a keyboard no watcher is set up either, so one plugged in later is found by another
    // start().
    if (devices_.empty()) return false;
    running_ = true;
    watcher_ = std::make_unique<QFileSystemWatcher>(QStringList{directory_});
    // The watcher is also the context of the delayed scan: when stop() destroys it, a pending scan
    // is dropped with it.
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, [this] {
        scan();
        // The device manager may only make a new node readable a moment after creating it.
        QTimer::singleShot(500, watcher_.get(), [this] { scan(); });
    });
    return true;
}

void EvdevKeyboardHook::stop() {
    running_ = false;
    // Goes first, so that no folder change reopens devices. Keys still held get no release from
    // here.
    watcher_.reset();
    for (auto& [fd, device] : devices_)
        device->close();
    devices_.clear();
}

void EvdevKeyboardHook::scan() {
    std::set<QString> open;
    for (const auto& [fd, device] : devices_)
        open.insert(device->path);
    const QDir dir(directory_);
    for (const QString& name : dir.entryList({QStringLiteral("event*")}, QDir::System | QDir::Files)) {
        const QString path = dir.filePath(name);
        if (open.count(path)) continue;
        // Non-blocking is required, because read() goes on until EAGAIN and would otherwise stall
        // the event loop. A node that cannot be opened yet is tried again by the next scan.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (!isKeyboard(fd)) {
            ::close(fd);
            continue;
        }
        addDevice(fd, path);
    }
}

void EvdevKeyboardHook::addDevice(int fd, const QString& path) {
    auto device = std::make_shared<Device>();
    device->fd = fd;
    device->path = path;
    device->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    // Captures the number and not the device, so that read() looks it up and does nothing once it
    // has left the map.
    QObject::connect(device->notifier, &QSocketNotifier::activated, [this, fd] { read(fd); });
    devices_[fd] = std::move(device);
    running_ = true;
}

void EvdevKeyboardHook::read(int fd) {
    const auto found = devices_.find(fd);
    if (found == devices_.end()) return;
    const std::shared_ptr<Device> device = found->second; // outlives a stop() from the receiver
    char buffer[64 * eventSize];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) { // end of the stream, or the device is gone
            remove(fd);
            return;
        }
        // A read may end inside an event. With events of 24 bytes, 40 bytes give one event and
        // leave 16 in partial for the next read.
        device->partial.insert(device->partial.end(), buffer, buffer + n);
        std::size_t used = 0;
        while (device->partial.size() - used >= eventSize) {
            input_event event;
            std::memcpy(&event, device->partial.data() + used, eventSize);
            used += eventSize;
            handleEvent(*device, event.type, event.code, event.value);
            if (device->closed) return; // the receiver stopped the hook
        }
        device->partial.erase(device->partial.begin(), device->partial.begin() + std::ptrdiff_t(used));
    }
}

void EvdevKeyboardHook::handleEvent(Device& device, std::uint16_t type, std::uint16_t code,
                                    std::int32_t value) {
    // The kernel's buffer overflowed, so events are missing. What follows up to the next report is
    // incomplete and is skipped, then resync() compares with the real key state.
    if (type == EV_SYN && code == SYN_DROPPED) {
        device.dropping = true;
        return;
    }
    if (device.dropping) {
        if (type == EV_SYN && code == SYN_REPORT) {
            device.dropping = false;
            resync(device);
        }
        return;
    }
    if (type != EV_KEY || !isKey(code)) return;
    // 0 release, 1 press, 2 auto-repeat
    const bool pressed = value != 0;
    if (pressed)
        device.held.insert(code);
    else
        device.held.erase(code);
    // Comes after the update of held, so the record is already right if the receiver stops the
    // hook. An auto-repeat leaves held as it is but is delivered as another press.
    deliver({role(code), pressed});
}

void EvdevKeyboardHook::resync(Device& device) {
    unsigned char down[KEY_MAX / 8 + 1] = {};
    if (ioctl(device.fd, EVIOCGKEY(sizeof down), down) < 0) return; // not a device: keep what we knew
    // A copy, since the loop erases from held. If A and right Alt were down and now right Alt and
    // B are, this gives a release of A, then a press of B, and nothing for right Alt.
    const std::set<std::uint16_t> before = device.held;
    for (std::uint16_t code : before) {
        if (hasBit(down, code)) continue;
        device.held.erase(code);
        deliver({role(code), false});
        if (device.closed) return;
    }
    for (unsigned code = 0; code <= KEY_MAX; ++code) {
        if (!hasBit(down, code) || !isKey(std::uint16_t(code)) || before.count(std::uint16_t(code))) continue;
        device.held.insert(std::uint16_t(code));
        deliver({role(std::uint16_t(code)), true});
        if (device.closed) return;
    }
}

void EvdevKeyboardHook::remove(int fd) {
    const auto found = devices_.find(fd);
    if (found == devices_.end()) return;
    const std::shared_ptr<Device> device = found->second;
    // Taken out of the map and closed before the releases go out, so a receiver that calls back
    // finds the device gone; the local pointer keeps held alive.
    devices_.erase(found);
    device->close();
    // Keys that were down on a keyboard that went away are up now.
    for (std::uint16_t code : device->held)
        deliver({role(code), false});
}

} // namespace sorvane::platform
