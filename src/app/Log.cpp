/*
 * Writes lines to Qt's info log, unquoted and unescaped.
 */
#include "app/Log.h"

#include <QDebug>

namespace sorvane::app {

void systemLog(const QString& line) {
    qInfo().noquote() << line;
}

} // namespace sorvane::app
