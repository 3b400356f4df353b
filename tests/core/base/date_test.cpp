// Dates: the reference-date seconds of the learned corrections and the ISO 8601 form of the history.

#include "core/base/Date.h"

#include <gtest/gtest.h>

using sorvane::core::Date;

// The fraction is removed by rounding down, not towards zero: -0.5 lies in the second that began
// at -1, so it is written as 23:59:59 of the day before. Times past the year 9999 are held at its
// last second.
TEST(Date, WritesIsoInWholeUtcSeconds) {
    const struct {
        double unix;
        const char* iso;
    } cases[] = {
        {1738314902.0, "2025-01-31T09:15:02Z"},
        {1738314902.999, "2025-01-31T09:15:02Z"}, // the fraction is dropped, never rounded up
        {0, "1970-01-01T00:00:00Z"},
        {-0.5, "1969-12-31T23:59:59Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {978307200, "2001-01-01T00:00:00Z"},
        {253402300799.0, "9999-12-31T23:59:59Z"},
        {1e15, "9999-12-31T23:59:59Z"}, // no five-digit years
    };
    for (const auto& c : cases)
        EXPECT_EQ(Date::fromUnixSeconds(c.unix).iso8601(), c.iso) << c.unix;
}

TEST(Date, ReadsExactlyTheWrittenForm) {
    const auto date = Date::fromIso8601("2025-01-31T09:15:02Z");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->unixSeconds(), 1738314902.0);
    // 2000 is a leap year because 400 divides it; 1900, among the refused dates below, is not.
    EXPECT_EQ(Date::fromIso8601("2000-02-29T23:59:59Z")->iso8601(), "2000-02-29T23:59:59Z");
    EXPECT_EQ(Date::fromIso8601("1969-12-31T23:59:59Z")->unixSeconds(), -1.0);

    // Near misses of the one accepted form. "+025" has the right length, but a number parser that
    // allows signs would take it as a year.
    for (const char* bad :
         {"2025-01-31T09:15:02.5Z", "2025-01-31T09:15:02", "2025-01-31T09:15:02+00:00",
          "2025-01-31 09:15:02Z", "2025-1-31T09:15:02Z", "2025-02-29T00:00:00Z", "1900-02-29T00:00:00Z",
          "2025-13-01T00:00:00Z", "2025-00-01T00:00:00Z", "2025-04-31T00:00:00Z", "2025-01-31T24:00:00Z",
          "2025-01-31T09:60:00Z", "2025-01-31T09:15:60Z", "2025-01-31t09:15:02Z", "+025-01-31T09:15:02Z", ""})
        EXPECT_FALSE(Date::fromIso8601(bad)) << bad;
}
