/*
 * Checks that permissions and their states survive the way to text and back, and that the summary
 * line has a fixed form whatever it is given.
 */
#include "core/permissions/Permission.h"

#include <gtest/gtest.h>

using namespace sorvane::core;

// The order of allCases is compared too, since the summary lists the permissions in the same
// order. Text is matched exactly: a capital letter or an empty string gives no value.
TEST(Permission, RawValuesRoundTripInTheirOrder) {
    EXPECT_EQ(Permissions::allCases,
              (std::array{Permission::microphone, Permission::accessibility, Permission::inputMonitoring}));
    for (const auto p : Permissions::allCases)
        EXPECT_EQ(Permissions::fromRawValue(Permissions::rawValue(p)), p);
    for (const auto s : {PermissionState::granted, PermissionState::denied, PermissionState::notDetermined})
        EXPECT_EQ(Permissions::stateFromRawValue(Permissions::rawValue(s)), s);
    EXPECT_EQ(Permissions::fromRawValue("Microphone"), std::nullopt);
    EXPECT_EQ(Permissions::stateFromRawValue(""), std::nullopt);
    EXPECT_EQ(Permissions::identifier(Permission::inputMonitoring), "permission.inputMonitoring");
}

TEST(Permission, SummaryListsAllThreeInOrder) {
    // The entries are passed in reverse, so the output order cannot come from the input.
    EXPECT_EQ(Permissions::summary({{Permission::inputMonitoring, PermissionState::notDetermined},
                                    {Permission::accessibility, PermissionState::denied},
                                    {Permission::microphone, PermissionState::granted}}),
              "microphone=granted accessibility=denied inputMonitoring=notDetermined");
    // Permissions left out of the input are still listed, as notDetermined.
    EXPECT_EQ(Permissions::summary({{Permission::accessibility, PermissionState::granted}}),
              "microphone=notDetermined accessibility=granted inputMonitoring=notDetermined");
}
