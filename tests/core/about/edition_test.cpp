/*
 * Checks that an edition is read from parsed info JSON and that standard is the answer in every
 * case but the exact lower-case string: other spelling, a number, a missing key, a root that isn't
 * an object, or no info.
 */
#include "core/about/Edition.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using sorvane::core::Edition;
namespace Editions = sorvane::core::Editions;

TEST(Edition, OnlyTheExactStringOfflineMakesTheOfflineEdition) {
    struct Case {
        const char* info;
        Edition expected;
    } cases[] = {
        {R"({"SorvaneEdition":"offline"})", Edition::offline},
        {R"({"SorvaneEdition":"Offline"})", Edition::standard},
        {R"({"SorvaneEdition":"standard"})", Edition::standard},
        {R"({"SorvaneEdition":1})", Edition::standard},
        {R"({"CFBundleVersion":"1"})", Edition::standard},
        {R"(["offline"])", Edition::standard},
    };
    for (const auto& c : cases) {
        const auto info = nlohmann::json::parse(c.info);
        EXPECT_EQ(Editions::fromInfo(&info), c.expected) << c.info;
    }
    // A null pointer means there is no info at all and must be accepted.
    EXPECT_EQ(Editions::fromInfo(nullptr), Edition::standard);
    EXPECT_EQ(Editions::rawValue(Edition::offline), "offline");
}
