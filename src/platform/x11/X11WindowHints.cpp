/*
 * Writes window properties straight to the X server and reads a selection's owner to detect a
 * compositor. Both methods fetch Qt's display anew on each call and fall back when there is none.
 */
#include "platform/x11/X11WindowHints.h"

#include <QGuiApplication>
#include <QWindow>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <vector>

namespace sorvane::platform {

namespace {

Display* display() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

void X11WindowHints::keepOutOfSwitchers(QWindow& window) {
    Display* d = display();
    if (!d) return;
    const auto id = ::Window(window.winId());
    const auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    // Xlib takes format 32 data as an array of longs, and Atom is an unsigned long, so the vector
    // can be passed as it is.
    std::vector<Atom> states{atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER"),
                             atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                             atom("_KDE_NET_WM_STATE_SKIP_SWITCHER")};
    // PropModeReplace drops whatever states the property held before.
    XChangeProperty(d, id, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), int(states.size()));
    const long everyDesktop = 0xFFFFFFFF;
    XChangeProperty(d, id, atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&everyDesktop), 1);
    // Requests wait in Xlib's buffer; flushing sends them now.
    XFlush(d);
}

bool X11WindowHints::compositing() {
    Display* d = display();
    if (!d) return true;
    // Screen 0 gives "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(d));
    return XGetSelectionOwner(d, XInternAtom(d, name.constData(), False)) != None;
}

} // namespace sorvane::platform
