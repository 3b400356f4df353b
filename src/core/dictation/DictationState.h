#pragma once
// The published state of a dictation, with the payload of each case: when listening began, how the text
// was delivered, the message of an error or of a model that is not ready, and a correction just learned.
// Two states are equal when their cases and those payloads are: a result shown for a while returns to
// idle only if it is still exactly the state that was shown.

#include "core/dictation/InsertionOutcome.h"
#include "core/rules/LearnedCorrections.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::core {

struct DictationState {
    enum class Case {
        idle,
        starting,
        listening,
        transcribing,
        done,
        nothingHeard,
        cancelled,
        error,
        notReady,
        learned
    };

    Case which = Case::idle;
    Date since;                                     // listening
    InsertionOutcome outcome;                       // done
    std::string message;                            // error, notReady
    std::optional<LearnedCorrections::Entry> entry; // learned

    static DictationState idle() { return of(Case::idle); }
    static DictationState starting() { return of(Case::starting); }
    static DictationState listening(Date since) {
        DictationState s = of(Case::listening);
        s.since = since;
        return s;
    }
    static DictationState transcribing() { return of(Case::transcribing); }
    static DictationState done(InsertionOutcome outcome) {
        DictationState s = of(Case::done);
        s.outcome = std::move(outcome);
        return s;
    }
    static DictationState nothingHeard() { return of(Case::nothingHeard); }
    static DictationState cancelled() { return of(Case::cancelled); }
    static DictationState error(std::string message) {
        DictationState s = of(Case::error);
        s.message = std::move(message);
        return s;
    }
    static DictationState notReady(std::string message) {
        DictationState s = of(Case::notReady);
        s.message = std::move(message);
        return s;
    }
    static DictationState learned(LearnedCorrections::Entry entry) {
        DictationState s = of(Case::learned);
        s.entry = std::move(entry);
        return s;
    }

    // starting, listening or transcribing: a dictation is under way.
    bool isActive() const {
        return which == Case::starting || which == Case::listening || which == Case::transcribing;
    }
    // The case name: "idle", "listening", "notReady", …
    static std::string_view name(Case which);
    std::string_view name() const { return name(which); }
    // The case name, then for the cases with a payload the payload in parentheses:
    // "listening(2026-12-14T09:30:00Z)", "done(inserted(Editor))", "error(Microphone access is off)",
    // "learned(cooper netties → Kubernetes)".
    std::string describe() const;

    // Equal cases with equal payloads of that case.
    bool operator==(const DictationState& other) const;

private:
    static DictationState of(Case which) {
        DictationState s;
        s.which = which;
        return s;
    }
};

} // namespace sorvane::core
