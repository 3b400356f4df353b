#include "core/history/HistoryStats.h"

#include <cmath>
#include <vector>

namespace sorvane::core {

namespace {
constexpr double week = 604800.0;
} // namespace

std::optional<std::string> WeekStats::trend() const {
    if (wordsLastWeek < 1) {
        if (wordsThisWeek < 1) return std::nullopt;
        return "First week";
    }
    // In whole numbers, so 90 against 100 is -10% rather than the -9.99… of a floating division.
    const std::int64_t percent = (wordsThisWeek - wordsLastWeek) * 100 / wordsLastWeek;
    // A negative number brings its own minus. Division cuts toward zero: 2 words against 3 gives
    // -33%, and 199 against 200 gives "+0%".
    return (percent >= 0 ? "+" : "") + std::to_string(percent) + "% vs last week";
}

std::optional<std::string> WeekStats::speedNote() const {
    if (!wordsPerMinute) return std::nullopt;
    const double times = static_cast<double>(*wordsPerMinute) / 40.0;
    // 60 words per minute is exactly 1.5 and rounds to 2, so the multiple shown is at least 2.
    if (times < 1.5) return "vs 40 wpm typing";
    return "\xE2\x89\x88" + std::to_string(std::llround(times)) + "\xC3\x97 typing"; // ≈N× typing
}

void HistoryStats::Totals::add(const HistoryEntry& entry, int sign) {
    words += sign * entry.wordCount();
    durationMs += sign * entry.durationMs;
}

HistoryStats::Totals HistoryStats::totals(const HistoryEntries& entries) {
    Totals totals;
    for (const auto& e : entries)
        totals.add(e);
    return totals;
}

std::int64_t HistoryStats::totalWords(const HistoryEntries& entries) {
    return totals(entries).words;
}

WeekStats HistoryStats::weekStats(const HistoryEntries& entries, Date now) {
    return weekStats(entries, now, totals(entries));
}

WeekStats HistoryStats::weekStats(const HistoryEntries& entries, Date now, const Totals& whole) {
    const Date weekAgo = now.adding(-week), twoWeeksAgo = now.adding(-2 * week);
    WeekStats stats;
    std::int64_t thisWeekMs = 0;
    for (const auto& e : entries) {
        if (e.date < twoWeeksAgo) break; // newest first: the rest is older still
        const int words = e.wordCount();
        if (e.date >= weekAgo) {
            stats.wordsThisWeek += words;
            thisWeekMs += e.durationMs;
        } else {
            stats.wordsLastWeek += words;
        }
    }
    const double minutes = static_cast<double>(whole.durationMs) / 60000.0;
    if (minutes > 0) stats.wordsPerMinute = std::llround(static_cast<double>(whole.words) / minutes);
    const double saved =
        static_cast<double>(stats.wordsThisWeek) / 40.0 * 60.0 - static_cast<double>(thisWeekMs) / 1000.0;
    stats.secondsSaved = saved > 0 ? saved : 0;
    return stats;
}

bool HistoryStats::prune(HistoryEntries& entries, HistoryRetention retention, Date now, Totals* removed) {
    const auto seconds = HistoryRetentions::keptSeconds(retention);
    if (!seconds) return false;
    const Date cutoff = now.adding(-*seconds);
    return std::erase_if(entries, [&](const HistoryEntry& e) {
               if (e.date >= cutoff) return false;
               if (removed) removed->add(e);
               return true;
           }) > 0;
}

} // namespace sorvane::core
