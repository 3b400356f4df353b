#pragma once
// What the home page says about the history: the words of this week and the last, the speaking speed,
// the typing time saved, the trend against last week and the speed note; and which entries a
// retention setting keeps.

#include "core/history/HistoryEntry.h"
#include "core/settings/Preferences.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::core {

struct WeekStats {
    std::int64_t wordsThisWeek = 0;             // entries dated within the last 7 days
    std::int64_t wordsLastWeek = 0;             // entries dated 7 to 14 days ago
    std::optional<std::int64_t> wordsPerMinute; // over the whole history; none when nothing was spoken
    double secondsSaved = 0;                    // this week, against typing at 40 words per minute

    // "First week", "+25% vs last week", "-40% vs last week"; none when neither week has words.
    std::optional<std::string> trend() const;
    // "vs 40 wpm typing" below 1.5 times typing speed, else "≈3× typing"; none without a speed.
    std::optional<std::string> speedNote() const;

    bool operator==(const WeekStats&) const = default;
};

namespace HistoryStats {

// The words and the spoken time of a set of entries.
struct Totals {
    std::int64_t words = 0;
    std::int64_t durationMs = 0;

    void add(const HistoryEntry& entry, int sign = 1);
    bool operator==(const Totals&) const = default;
};
Totals totals(const HistoryEntries& entries);

// The words of every entry.
std::int64_t totalWords(const HistoryEntries& entries);
// The week's figures of entries kept newest first: only those of the last two weeks are read (up to the
// first older one); the speed is over `whole`, the totals of them all.
WeekStats weekStats(const HistoryEntries& entries, Date now, const Totals& whole);
WeekStats weekStats(const HistoryEntries& entries, Date now);
// Removes the entries a retention setting no longer keeps at `now` (those dated before its cut-off);
// the others keep their order. Gives whether any was removed; adds the removed ones to `removed`.
bool prune(HistoryEntries& entries, HistoryRetention retention, Date now, Totals* removed = nullptr);

} // namespace HistoryStats

} // namespace sorvane::core
