#include "platform/x11/Connection.h"

#include "platform/Log.h"

#include <QByteArray>
#include <QMetaObject>
#include <QSocketNotifier>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <mutex>
#include <set>

namespace sorvane::platform::x11 {

namespace {

// Xlib reports errors and a lost server through process-wide handlers. These chain to whatever was
// installed before, so other Xlib users in the process keep their behaviour; they only take over for
// the connections made here.
struct ErrorTrap {
    Display* display;
    int firstError = Success;
    ErrorTrap* outer;
};
ErrorTrap* currentTrap = nullptr;
XErrorHandler previousErrorHandler = nullptr;
XIOErrorHandler previousIOHandler = nullptr;
std::set<Display*>& ownDisplays() {
    static std::set<Display*> displays;
    return displays;
}

int onError(Display* display, XErrorEvent* event) {
    for (ErrorTrap* t = currentTrap; t; t = t->outer) {
        if (t->display != display) continue;
        if (t->firstError == Success) t->firstError = event->error_code;
        return 0;
    }
    if (ownDisplays().count(display)) {
        systemLog(QStringLiteral("Sorvane: X error %1 on an X connection")
                      .arg(Connection::errorName(event->error_code)));
        return 0;
    }
    return previousErrorHandler ? previousErrorHandler(display, event) : 0;
}

int onIOError(Display* display) {
    // For our own connections the per-display exit handler below decides; it does not exit.
    if (ownDisplays().count(display)) return 0;
    return previousIOHandler ? previousIOHandler(display) : 0;
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        previousErrorHandler = XSetErrorHandler(onError);
        previousIOHandler = XSetIOErrorHandler(onIOError);
    });
}

} // namespace

std::unique_ptr<Connection> Connection::open(const QString& displayName) {
    installHandlers();
    const QByteArray name = displayName.toLocal8Bit();
    Display* display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!display) return nullptr;
    return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    ownDisplays().insert(display_);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { dispatchPending(); });
    XSetIOErrorExitHandler(
        display_, [](Display*, void* self) { static_cast<Connection*>(self)->markLost(); }, this);
    readKeymap();
}

Connection::~Connection() {
    *destroyed_ = true;
    // This may run inside the notifier's own signal; it goes once control is back in the event loop.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
    if (!lost_) XCloseDisplay(display_);
    ownDisplays().erase(display_);
}

void Connection::markLost() {
    if (lost_) return;
    lost_ = true;
    notifier_->setEnabled(false);
    systemLog(QStringLiteral("Sorvane: lost the connection to the X server"));
}

int Connection::checked(const std::function<void()>& requests) {
    if (lost_) return BadImplementation;
    XSync(display_, False);
    ErrorTrap trap{display_, Success, currentTrap};
    currentTrap = &trap;
    // Whoever set a handler since, the trap's own is in place while the requests are answered.
    const XErrorHandler before = XSetErrorHandler(onError);
    if (before != onError) previousErrorHandler = before;
    requests();
    XSync(display_, False);
    XSetErrorHandler(before);
    currentTrap = trap.outer;
    // The round trips may have read events the socket notifier will not announce again.
    auto destroyed = destroyed_;
    QMetaObject::invokeMethod(
        notifier_.get(),
        [this, destroyed] {
            if (!*destroyed) dispatchPending();
        },
        Qt::QueuedConnection);
    return trap.firstError;
}

void Connection::dispatchPending() {
    auto destroyed = destroyed_;
    while (!lost_ && XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            readKeymap();
        }
        if (handler_) handler_(event);
        if (*destroyed) return; // the handler closed the connection
    }
}

void Connection::readKeymap() {
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display_, &minCode, &maxCode);
    minKeycode_ = minCode;
    firstKeysyms_.assign(std::size_t(maxCode - minCode + 1), NoSymbol);
    if (KeySym* map = XGetKeyboardMapping(display_, KeyCode(minCode), maxCode - minCode + 1, &perCode)) {
        for (std::size_t i = 0; i < firstKeysyms_.size(); ++i)
            firstKeysyms_[i] = map[i * std::size_t(perCode)];
        XFree(map);
    }

    altMask_ = superMask_ = numLockMask_ = 0;
    if (XModifierKeymap* mods = XGetModifierMapping(display_)) {
        for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod) {
            for (int i = 0; i < mods->max_keypermod; ++i) {
                const KeySym sym = keysym(mods->modifiermap[mod * mods->max_keypermod + i]);
                const unsigned bit = 1u << mod;
                if ((sym == XK_Alt_L || sym == XK_Alt_R) && !altMask_) altMask_ = bit;
                if ((sym == XK_Super_L || sym == XK_Super_R) && !superMask_) superMask_ = bit;
                if (sym == XK_Num_Lock && !numLockMask_) numLockMask_ = bit;
            }
        }
        XFreeModifiermap(mods);
    }
    // The usual layout when the mapping names no key for them.
    if (!altMask_) altMask_ = Mod1Mask;
    if (!superMask_) superMask_ = Mod4Mask;
}

KeySym Connection::keysym(unsigned keycode) const {
    if (keycode < unsigned(minKeycode_) || keycode - unsigned(minKeycode_) >= firstKeysyms_.size())
        return NoSymbol;
    return firstKeysyms_[keycode - unsigned(minKeycode_)];
}

std::vector<unsigned> Connection::keycodes(std::initializer_list<KeySym> keysyms) const {
    std::vector<unsigned> out;
    for (std::size_t i = 0; i < firstKeysyms_.size(); ++i)
        for (KeySym sym : keysyms)
            if (sym != NoSymbol && firstKeysyms_[i] == sym)
                out.push_back(unsigned(minKeycode_) + unsigned(i));
    return out;
}

unsigned Connection::mask(KeyTable::Modifier modifier) const {
    switch (modifier) {
    case KeyTable::Modifier::control:
        return ControlMask;
    case KeyTable::Modifier::shift:
        return ShiftMask;
    case KeyTable::Modifier::alt:
        return altMask_;
    case KeyTable::Modifier::super:
        return superMask_;
    }
    return 0;
}

unsigned Connection::maskOfBits(std::uint32_t bits) const {
    unsigned out = 0;
    for (const auto& m : KeyTable::modifiers)
        if (bits & m.bit) out |= mask(m.modifier);
    return out;
}

std::vector<unsigned> Connection::lockCombinations() const {
    std::vector<unsigned> out{0, LockMask};
    if (numLockMask_) {
        out.push_back(numLockMask_);
        out.push_back(LockMask | numLockMask_);
    }
    return out;
}

unsigned Connection::shortcutMask() const {
    return ControlMask | ShiftMask | altMask_ | superMask_;
}

QString Connection::maskName(unsigned mask) const {
    QString out;
    const auto add = [&](unsigned bit, const char* name) {
        if (bit && (mask & bit)) {
            out += QLatin1String(name) + u'+';
            mask &= ~bit;
        }
    };
    add(ControlMask, "Ctrl");
    add(altMask_, "Alt");
    add(ShiftMask, "Shift");
    add(superMask_, "Super");
    for (int i = 1; i <= 5; ++i)
        add(Mod1Mask << (i - 1), QStringLiteral("Mod%1").arg(i).toLatin1().constData());
    return out;
}

QString Connection::errorName(int code) {
    switch (code) {
    case Success:
        return QStringLiteral("Success");
    case BadAccess:
        return QStringLiteral("BadAccess");
    case BadValue:
        return QStringLiteral("BadValue");
    case BadWindow:
        return QStringLiteral("BadWindow");
    case BadImplementation:
        return QStringLiteral("BadImplementation");
    default:
        return QStringLiteral("X error %1").arg(code);
    }
}

} // namespace sorvane::platform::x11
