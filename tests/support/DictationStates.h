#pragma once
// Dictation states as the tests write them: listening since a wall-clock time, a delivered result of a
// kind, a learned correction from its two texts.

#include "core/dictation/DictationState.h"

#include <QDateTime>
#include <string>

namespace sorvane::testing::states {

inline core::DictationState listening(const QDateTime& since) {
    return core::DictationState::listening(core::Date::fromUnixSeconds(double(since.toMSecsSinceEpoch()) / 1000));
}

inline core::DictationState done(core::InsertionOutcome::Case kind) {
    switch (kind) {
    case core::InsertionOutcome::Case::inserted:
        return core::DictationState::done(core::InsertionOutcome::inserted("Editor"));
    case core::InsertionOutcome::Case::pasted:
        return core::DictationState::done(core::InsertionOutcome::pasted("Editor"));
    case core::InsertionOutcome::Case::unconfirmed:
        return core::DictationState::done(core::InsertionOutcome::unconfirmed("Editor"));
    case core::InsertionOutcome::Case::copied:
        break;
    }
    return core::DictationState::done(core::InsertionOutcome::copied());
}

inline core::DictationState learned(std::string heard, std::string written) {
    core::LearnedCorrections::Entry entry;
    entry.heard = std::move(heard);
    entry.written = std::move(written);
    return core::DictationState::learned(std::move(entry));
}

} // namespace sorvane::testing::states
