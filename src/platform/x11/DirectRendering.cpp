#include "platform/x11/DirectRendering.h"

#include "platform/x11/Connection.h"

#include <X11/Xlib.h>

namespace sorvane::platform::x11 {

bool offersDirectRendering(const QString& displayName) {
    const auto connection = Connection::open(displayName);
    if (!connection) return false;
    for (const char* extension : {"DRI3", "DRI2"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(connection->display(), extension, &opcode, &event, &error)) return true;
    }
    return false;
}

} // namespace sorvane::platform::x11
