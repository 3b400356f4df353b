#pragma once
// What became of a finished dictation's text: set into the focused field, pasted, tried but not seen
// there, or only left on the clipboard. The dictation state, the history and the status report carry it.

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::core {

struct InsertionOutcome {
    enum class Case {
        inserted,    // set into the focused field (and, where it could be read back, seen there)
        pasted,      // pasted with a synthetic Ctrl+V
        unconfirmed, // tried, but not seen in the field; the text is on the clipboard
        copied,      // only put on the clipboard (or nothing done at all in dry-run mode)
    };

    Case kind = Case::copied;
    std::optional<std::string> app; // the frontmost application's readable name; always none for copied

    static InsertionOutcome inserted(std::optional<std::string> app) {
        return {Case::inserted, std::move(app)};
    }
    static InsertionOutcome pasted(std::optional<std::string> app) { return {Case::pasted, std::move(app)}; }
    static InsertionOutcome unconfirmed(std::optional<std::string> app) {
        return {Case::unconfirmed, std::move(app)};
    }
    static InsertionOutcome copied() { return {Case::copied, std::nullopt}; }

    // "inserted", "pasted", "unconfirmed" or "copied".
    static std::string_view name(Case kind);
    // The case name, followed by the application's name in parentheses when there is one:
    // "pasted(Firefox)", "copied".
    std::string describe() const;

    bool operator==(const InsertionOutcome&) const = default;
};

} // namespace sorvane::core
