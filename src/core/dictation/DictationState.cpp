/*
 * Gives each state its text and compares states by the payload that belongs to their case. A new
 * case with a payload needs a branch in both describe and operator==, since their defaults ignore
 * payloads.
 */
#include "core/dictation/DictationState.h"

namespace sorvane::core {

std::string_view DictationState::name(Case which) {
    switch (which) {
    case Case::idle:
        return "idle";
    case Case::starting:
        return "starting";
    case Case::listening:
        return "listening";
    case Case::transcribing:
        return "transcribing";
    case Case::done:
        return "done";
    case Case::nothingHeard:
        return "nothingHeard";
    case Case::cancelled:
        return "cancelled";
    case Case::error:
        return "error";
    case Case::notReady:
        return "notReady";
    case Case::learned:
        return "learned";
    }
    return "idle";
}

std::string DictationState::describe() const {
    // Copied into a string because the + chains below need one.
    const std::string head(name());
    switch (which) {
    case Case::listening:
        return head + "(" + since.iso8601() + ")";
    case Case::done:
        return head + "(" + outcome.describe() + ")";
    case Case::error:
    case Case::notReady:
        return head + "(" + message + ")";
    case Case::learned:
        // A learned state without an entry gives just its name.
        return entry ? head + "(" + entry->heard + " → " + entry->written + ")" : head;
    default:
        return head;
    }
}

bool DictationState::operator==(const DictationState& other) const {
    if (which != other.which) return false;
    switch (which) {
    case Case::listening:
        // Compares the full time, so two states half a second apart can differ although describe
        // gives the same text.
        return since == other.since;
    case Case::done:
        return outcome == other.outcome;
    case Case::error:
    case Case::notReady:
        return message == other.message;
    case Case::learned:
        return entry == other.entry;
    default:
        // Fields left over from other cases do not count: two idle states with different messages
        // are equal.
        return true;
    }
}

} // namespace sorvane::core
