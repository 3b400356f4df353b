// The home page's figures over the history, and which entries each retention keeps.

#include "core/history/HistoryStats.h"

#include <gtest/gtest.h>

using namespace sorvane::core;

namespace {

// A fixed moment instead of the clock, so entries placed exactly on a week's edge stay there on
// every run.
const Date now = Date::fromUnixSeconds(1.75e9);
constexpr double day = 86400;

// Builds a text of exactly the given number of words, joined by single spaces: 3 gives "w w w" and
// 0 gives an empty text. Fractions of a day are allowed, which the tests use to step just past a
// cut-off.
HistoryEntry entry(double daysAgo, int words, std::int64_t durationMs) {
    HistoryEntry e;
    e.date = now.adding(-daysAgo * day);
    for (int i = 0; i < words; ++i)
        e.text += i ? " w" : "w";
    e.durationMs = durationMs;
    return e;
}

WeekStats weeks(std::int64_t thisWeek, std::int64_t lastWeek) {
    WeekStats stats;
    stats.wordsThisWeek = thisWeek;
    stats.wordsLastWeek = lastWeek;
    return stats;
}

} // namespace

TEST(HistoryStats, WeeksSpeedAndTimeSaved) {
    const HistoryEntries entries = {
        entry(0, 40, 30000),  // this week
        entry(7, 20, 15000),  // exactly 7 days ago: still this week
        entry(7.5, 30, 0),    // last week
        entry(14, 10, 15000), // exactly 14 days ago: last week
        entry(20, 50, 0),     // older: only in the totals
    };
    // This week is 40 + 20 words and last week 30 + 10. The speed takes all 150 words, also those
    // of entries with no duration, over 30 + 15 + 15 seconds. The time saved looks at this week
    // alone: 60 words typed at 40 a minute take 90 seconds, less the 45 spoken.
    const WeekStats stats = HistoryStats::weekStats(entries, now);
    EXPECT_EQ(stats.wordsThisWeek, 60);
    EXPECT_EQ(stats.wordsLastWeek, 40);
    EXPECT_EQ(HistoryStats::totalWords(entries), 150);
    EXPECT_EQ(stats.wordsPerMinute, 150); // 150 words over one minute
    EXPECT_DOUBLE_EQ(stats.secondsSaved, 60.0 / 40 * 60 - 45);

    // With no time recorded there is no speed at all, rather than a division by zero.
    EXPECT_EQ(HistoryStats::weekStats({entry(1, 10, 0)}, now).wordsPerMinute, std::nullopt);
    // Typing 10 words would take 15 seconds against 60 spoken; the negative difference is reported
    // as 0.
    EXPECT_EQ(HistoryStats::weekStats({entry(1, 10, 60000)}, now).secondsSaved, 0); // slower than typing
    EXPECT_EQ(HistoryStats::weekStats({}, now), WeekStats());
}

TEST(HistoryStats, Trend) {
    // The change is relative to last week: 125 against 100 is +25%. A drop of 0.1% rounds to zero
    // and shows a plus sign, not "-0%". With no words last week there is no percentage, only
    // "First week" or nothing.
    const struct {
        std::int64_t thisWeek, lastWeek;
        std::optional<std::string> trend;
    } cases[] = {
        {125, 100, "+25% vs last week"},
        {60, 100, "-40% vs last week"},
        {90, 100, "-10% vs last week"},
        {100, 100, "+0% vs last week"},
        {999, 1000, "+0% vs last week"},
        {0, 100, "-100% vs last week"},
        {0, 0, std::nullopt},
        {10, 0, "First week"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(weeks(c.thisWeek, c.lastWeek).trend(), c.trend) << c.thisWeek << " " << c.lastWeek;
}

TEST(HistoryStats, SpeedNote) {
    // The factor is the speed over 40 words a minute, rounded: 60 gives 1.5 and so 2, 140 gives
    // 3.5 and so 4. At 59 it would round to 1, so the note names the typing speed instead.
    const std::pair<std::optional<std::int64_t>, std::optional<std::string>> cases[] = {
        {80, "\u2248"
             "2\u00d7 typing"},
        {59, "vs 40 wpm typing"},
        {60, "\u2248"
             "2\u00d7 typing"},
        {140, "\u2248"
              "4\u00d7 typing"},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [wpm, note] : cases) {
        WeekStats stats;
        stats.wordsPerMinute = wpm;
        EXPECT_EQ(stats.speedNote(), note) << wpm.value_or(-1);
    }
}

TEST(HistoryStats, RetentionKeepsEntriesFromItsCutOff) {
    // The word counts 1 to 5 serve as labels, so the counts left after pruning tell which entries
    // survived.
    const HistoryEntries entries = {entry(0, 1, 0), entry(7, 2, 0), entry(7.01, 3, 0), entry(30, 4, 0),
                                    entry(31, 5, 0)};
    // Prunes a copy, so each retention starts from the full list.
    const auto wordsLeft = [&](HistoryRetention retention) {
        auto copy = entries;
        const bool removed = HistoryStats::prune(copy, retention, now);
        std::vector<int> words;
        for (const auto& e : copy)
            words.push_back(e.wordCount());
        return std::make_pair(removed, words);
    };
    EXPECT_EQ(wordsLeft(HistoryRetention::forever_), std::make_pair(false, std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(wordsLeft(HistoryRetention::month), std::make_pair(true, std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(wordsLeft(HistoryRetention::week), std::make_pair(true, std::vector<int>{1, 2}));
    // With retention off the cut-off is the present moment itself, and an entry dated exactly then
    // is still kept.
    EXPECT_EQ(wordsLeft(HistoryRetention::off), std::make_pair(true, std::vector<int>{1}));

    // The result reports whether anything was removed, not whether a limit is set.
    auto recent = HistoryEntries{entry(1, 1, 0)};
    EXPECT_FALSE(HistoryStats::prune(recent, HistoryRetention::week, now));
}
