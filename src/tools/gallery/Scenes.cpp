/*
 * Supplies the gallery's fixed list of pill states, and a timed wait that keeps animations and
 * drawing going.
 */
#include "Scenes.h"

#include <QEventLoop>
#include <QTimer>

namespace sorvane::gallery {

using ui::DictationPhase;
using ui::InsertOutcome;
using ui::PillState;

// Start times count back from the given now, so a model whose clock stands at that moment shows
// exactly 3, 65 and 600 seconds. The names become parts of file names and must differ, or one
// picture would overwrite another.
std::vector<PillScene> pillScenes(const QDateTime& now) {
    return {
        {"idle", PillState::of(DictationPhase::idle)},
        {"starting", PillState::of(DictationPhase::starting)},
        {"listening-quiet", PillState::listening(now.addSecs(-3)), 0.0f},
        {"listening", PillState::listening(now.addSecs(-65)), 0.45f},
        {"listening-loud", PillState::listening(now.addSecs(-600)), 1.0f},
        {"transcribing", PillState::of(DictationPhase::transcribing)},
        {"inserted", PillState::done(InsertOutcome::inserted)},
        {"unconfirmed", PillState::done(InsertOutcome::unconfirmed)},
        {"copied", PillState::done(InsertOutcome::copied)},
        {"nothing-heard", PillState::of(DictationPhase::nothingHeard)},
        {"cancelled", PillState::of(DictationPhase::cancelled)},
        {"error", PillState::error("Microphone access was denied")},
        {"error-long", PillState::error("The speech engine stopped unexpectedly while it was transcribing "
                                        "your last dictation; it is restarting now")},
        {"not-ready", PillState::notReady("Loading model…")},
        {"learned", PillState::learned("Sorvan", "Sorvane")},
        {"learned-long", PillState::learned("the quarterly planning meeting notes",
                                            "the Q3 planning meeting notes for the team")},
    };
}

// Blocks the caller while the thread's events are still handled. The timer can fire only inside
// exec, so its quit is not lost, even with 0 ms.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace sorvane::gallery
