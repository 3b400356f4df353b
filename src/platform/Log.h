#pragma once
// The system log, in one place for every module with Qt: `systemLog` writes the fixed diagnostic lines
// ("Sorvane: …") to standard error, which the desktop session's journal collects; the logging
// categories below carry the rest (audio capture logs under "com.quellix.sorvane.audio"). No line ever
// carries transcripts, clipboard contents or audio.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSorvaneAudio)

namespace sorvane::platform {

void systemLog(const QString& line);

} // namespace sorvane::platform
