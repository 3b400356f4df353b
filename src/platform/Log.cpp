/*
 * Sends each line to Qt's info output with quoting turned off.
 */
#include "platform/Log.h"

#include <QDebug>

Q_LOGGING_CATEGORY(lcSorvaneAudio, "com.quellix.sorvane.audio")

namespace sorvane::platform {

void systemLog(const QString& line) {
    qInfo().noquote() << line;
}

} // namespace sorvane::platform
