#pragma once
// What the gallery shows: the pill's states worth seeing (each result, a learned correction, an error,
// a long message) and a way to let the event loop run for a while.

#include "core/dictation/DictationState.h"

#include <QDateTime>

#include <QString>
#include <vector>

namespace sorvane::gallery {

struct PillScene {
    QString name; // file-name friendly
    core::DictationState state;
    float level = 0;
};

// Every pill state, with listening shown at 1:05 into a dictation with a middling level.
std::vector<PillScene> pillScenes(const QDateTime& now);

// Runs the event loop for `ms` milliseconds.
void settle(int ms);

} // namespace sorvane::gallery
