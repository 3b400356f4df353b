#pragma once
// A point in time, kept as seconds since 2001-01-01 00:00:00 UTC (the learned-corrections file's
// number), with the ISO 8601 form of the history file: UTC, whole seconds, a trailing "Z".

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::core {

struct Date {
    double sinceReferenceDate = 0;

    // Seconds from the Unix epoch to the reference date.
    static constexpr double referenceDateUnixSeconds = 978307200.0;
    static Date now();
    static Date fromUnixSeconds(double seconds) { return {seconds - referenceDateUnixSeconds}; }
    double unixSeconds() const { return sinceReferenceDate + referenceDateUnixSeconds; }
    // This date moved by a number of seconds (negative moves back).
    Date adding(double seconds) const { return {sinceReferenceDate + seconds}; }

    // "2025-01-31T09:15:02Z": the fractional part of the second is dropped (towards the past).
    // Years outside 0000–9999 have no such form and are clamped to the nearest one.
    std::string iso8601() const;
    // The date of exactly that form (a real calendar date and time of day, no fraction, no offset
    // other than "Z"), or none.
    static std::optional<Date> fromIso8601(std::string_view text);

    auto operator<=>(const Date&) const = default;
};

} // namespace sorvane::core
