/*
 * Probes the X server for the input extension and remembers the answer in a function-local static,
 * so later calls make no request.
 */
#include "platform/x11/XInputPresence.h"

#include "platform/x11/Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace sorvane::platform {

bool hasXInput2() {
    static const bool present = [] {
        const auto connection = x11::Connection::open();
        if (!connection) return false;
        int opcode = 0, event = 0, error = 0;
        // XIQueryVersion reads these as the version the client supports, so they must be set
        // beforehand.
        int major = 2, minor = 0;
        return XQueryExtension(connection->display(), "XInputExtension", &opcode, &event, &error) &&
               XIQueryVersion(connection->display(), &major, &minor) == Success;
    }();
    return present;
}

} // namespace sorvane::platform
