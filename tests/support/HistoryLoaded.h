#pragma once
// Waits, without a time limit, until a history store has loaded its file and saved every change made so
// far, and its main-thread side has taken the loaded entries in.

#include "app/stores/HistoryStore.h"

#include <QCoreApplication>
#include <QEvent>

namespace sorvane::testing {

inline void settle(app::HistoryStore& history) {
    // Twice: taking the loaded entries in prunes them, which saves again.
    for (int round = 0; round < 2; ++round) {
        history.waitForSaves();
        QCoreApplication::sendPostedEvents(&history, QEvent::MetaCall);
    }
}

} // namespace sorvane::testing
