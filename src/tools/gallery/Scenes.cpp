/*
 * Builds the table of pill states that the pictures and the browsing mode step through, and the
 * wait that lets each one be drawn. Start times are counted back from the caller's `now`, so a
 * caller whose clock stands at that same moment gets the same elapsed time on every run.
 */
#include "Scenes.h"

#include <QEventLoop>
#include <QTimer>

namespace sorvane::gallery {

using core::DictationState;
using core::InsertionOutcome;

namespace {

// Goes through milliseconds so that the fraction of a second in `now` survives: a start 65 seconds
// back is exactly 65 seconds from `now`, not up to one less or more.
core::Date ago(const QDateTime& now, int seconds) {
    return core::Date::fromUnixSeconds(double(now.toMSecsSinceEpoch()) / 1000.0 - seconds);
}

DictationState learned(std::string heard, std::string written) {
    core::LearnedCorrections::Entry entry;
    entry.heard = std::move(heard);
    entry.written = std::move(written);
    return DictationState::learned(std::move(entry));
}

} // namespace

// A scene without a third value keeps level 0. Names must stay unique, as they become file names
// and a duplicate would overwrite the earlier picture.
std::vector<PillScene> pillScenes(const QDateTime& now) {
    return {
        {"idle", DictationState::idle()},
        {"starting", DictationState::starting()},
        {"listening-quiet", DictationState::listening(ago(now, 3)), 0.0f},
        {"listening", DictationState::listening(ago(now, 65)), 0.45f},
        {"listening-loud", DictationState::listening(ago(now, 600)), 1.0f},
        {"transcribing", DictationState::transcribing()},
        {"inserted", DictationState::done(InsertionOutcome::inserted("Editor"))},
        {"unconfirmed", DictationState::done(InsertionOutcome::unconfirmed("Editor"))},
        {"copied", DictationState::done(InsertionOutcome::copied())},
        {"nothing-heard", DictationState::nothingHeard()},
        {"cancelled", DictationState::cancelled()},
        {"error", DictationState::error("Microphone access was denied")},
        {"error-long", DictationState::error("The speech engine stopped unexpectedly while it was transcribing "
                                             "your last dictation; it is restarting now")},
        {"not-ready", DictationState::notReady("Loading model…")},
        {"learned", learned("Sorvan", "Sorvane")},
        {"learned-long",
         learned("the quarterly planning meeting notes", "the Q3 planning meeting notes for the team")},
    };
}

// The nested loop keeps timers and drawing going while the caller waits, so state that they touch
// can change before this returns.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace sorvane::gallery
