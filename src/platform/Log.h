#pragma once
// The system log, in one place for every module with Qt: `systemLog` writes the fixed diagnostic lines
// ("Sorvane: …") to standard error, which the desktop session's journal collects; the logging
// categories below carry the rest (audio capture logs under "com.quellix.sorvane.audio"; the durations of
// each dictation's steps under "com.quellix.sorvane.timing", off unless enabled with QT_LOGGING_RULES).
// No line ever carries transcripts, clipboard contents or audio.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSorvaneAudio)
Q_DECLARE_LOGGING_CATEGORY(lcSorvaneTiming)

namespace sorvane::platform {

void systemLog(const QString& line);

} // namespace sorvane::platform
