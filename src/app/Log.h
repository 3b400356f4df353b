#pragma once
// Diagnostic lines for the system log (standard error, which the session's journal collects). Lines
// begin "Sorvane: " and never carry transcripts, clipboard contents or audio.

#include <QString>

namespace sorvane::app {

void systemLog(const QString& line);

} // namespace sorvane::app
