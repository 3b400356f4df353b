/*
 * Converts between Date and ISO 8601 text with plain calendar arithmetic, without the C library's
 * time zone functions. Both directions go through a count of days from 1970-01-01: iso8601 splits
 * the seconds into days and time of day and calls civilFromDays, while fromIso8601 checks the
 * fields and calls daysFromCivil. The two day functions must stay exact inverses, or a date
 * written and read back would shift.
 */
#include "core/base/Date.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace sorvane::core {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years start in March here, so a leap day is the last day of its year. 2000-02-29 counts as
    // year 1999: era 4, yoe 399, doy 365, doe 146096, which gives day 11016.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down: year -1
    // falls in era -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that dividing by 365 gives a year from 0 to 399. Day 11016 has
    // doe 146096 and yoe 399, and ends as 2000-02-29 again.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// The month must be 1 to 12, as it indexes the table. 1900 has a February of 28 days, 2000 one of
// 29.
unsigned daysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The digits text[from, from + count) as a number, or -1 when one of them is not a digit.
int digits(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The first and last second that have a four-digit year.
const std::int64_t firstSecond = daysFromCivil(0, 1, 1) * 86400;
const std::int64_t lastSecond = daysFromCivil(9999, 12, 31) * 86400 + 86399;

} // namespace

Date Date::now() {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return fromUnixSeconds(static_cast<double>(sinceEpoch.count()) / 1e6);
}

std::string Date::iso8601() const {
    const double floored = std::floor(unixSeconds());
    std::int64_t seconds;
    // Clamping comes before the cast because converting NaN or an out-of-range double to an
    // integer is undefined.
    if (!(floored >= static_cast<double>(firstSecond))) // also NaN
        seconds = firstSecond;
    else if (floored > static_cast<double>(lastSecond))
        seconds = lastSecond;
    else
        seconds = static_cast<std::int64_t>(floored);
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    // Before 1970 the remainder is negative: second -1 gives day 0 and rest -1, corrected to day
    // -1 and 86399, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const Civil date = civilFromDays(days);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year),
                  date.month, date.day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return buffer;
}

std::optional<Date> Date::fromIso8601(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2),
              hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // Runs after the range checks, which keep the month inside the table and the day positive for
    // the cast. 2023-02-29 is refused here.
    if (static_cast<unsigned>(day) > daysInMonth(year, static_cast<unsigned>(month))) return std::nullopt;
    const std::int64_t unix =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
        minute * 60 + second;
    return fromUnixSeconds(static_cast<double>(unix));
}

} // namespace sorvane::core
