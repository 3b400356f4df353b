/*
 * Checks that version texts parse into values that order by number and pre-release tag, and that
 * anything else is refused. Parsing returns an optional, so the ordering test confirms both sides
 * before comparing them.
 */
#include "core/update/Version.h"

#include <gtest/gtest.h>

using sorvane::core::Version;

TEST(Version, OrdersReleasesAndPreReleases) {
    // The last row has a long run of leading zeros that still counts as 1, so digits alone do not
    // make a number too large.
    struct Case {
        const char* lower;
        const char* higher;
    } cases[] = {
        {"0.1.0", "0.2.0"},
        {"0.9.9", "0.10.0"}, // numbers, not text
        {"1.2", "1.2.1"},    // a missing number counts as 0
        {"1.9.0", "2"},
        {"2.0.0-beta", "2.0.0"}, // a pre-release comes before its release
        {"2.0.0-alpha", "2.0.0-beta"},
        {"2.0.0-beta.2", "2.0.0-beta.10"},
        {"2.0.0-beta", "2.0.0-beta.1"},
        {"2.0.0-1", "2.0.0-alpha"}, // numeric tags below words
        {"1.0.0", "1.0.0000000000000000001"},
    };
    for (const auto& c : cases) {
        const auto a = Version::parse(c.lower), b = Version::parse(c.higher);
        ASSERT_TRUE(a && b) << c.lower << " " << c.higher;
        EXPECT_LT(*a, *b) << c.lower << " < " << c.higher;
        // Tested in both directions, so an ordering that is true both ways would fail.
        EXPECT_GT(*b, *a) << c.higher << " > " << c.lower;
    }
    EXPECT_EQ(*Version::parse("1.2"), *Version::parse("1.2.0"));
    EXPECT_EQ(*Version::parse("1.02"), *Version::parse("1.2"));
}

TEST(Version, RefusesWhatIsNoVersion) {
    // The number of 23 digits has to be refused, not wrapped round. "1/0" probes the character
    // just before "0" in ASCII.
    for (const char* text : {"", " 1.0", "1.0 ", "v1.0", "1..0", "1.0.", ".1", "1.a", "1.0-", "1.0-beta..1",
                             "1.0-be ta", "99999999999999999999999.0", "1/0", "..", "current"})
        EXPECT_FALSE(Version::parse(text)) << '"' << text << '"';
}
