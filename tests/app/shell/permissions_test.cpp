// Permission requests and the check mode against a scripted desktop.
#include "app/shell/Permissions.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace sorvane;
using core::Permission;
using core::PermissionState;
using sorvane::testing::awaitTask;

namespace {

// Desktop whose answers come from a map. state() uses at(), which throws for a permission that is
// absent, so a test that replaces states has to list all three. The counters record what was
// attempted, separately from what changed.
struct FakeAccess : platform::SystemAccess {
    core::PermissionMap states{{Permission::microphone, PermissionState::granted},
                               {Permission::accessibility, PermissionState::granted},
                               {Permission::inputMonitoring, PermissionState::granted}};
    int soundSettingsOpened = 0;
    int accessibilityEnabled = 0;
    bool enablingWorks = true;

    PermissionState state(Permission p) override { return states.at(p); }
    // Leaves the microphone entry alone: opening the settings grants nothing by itself, so a
    // request for a denied microphone still ends as denied.
    bool openSoundSettings() override {
        ++soundSettingsOpened;
        return true;
    }
    // Counts the attempt even when enablingWorks is false, in which case accessibility stays as it
    // was and a request-mode run has to give up.
    void enableAccessibility() override {
        ++accessibilityEnabled;
        if (enablingWorks) states[Permission::accessibility] = PermissionState::granted;
    }
};

// getline drops the line ends and yields no empty entry after a final newline, so "a\nb\n" gives
// two lines. An empty line in the middle is kept and would show up in a comparison.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A one-millisecond interval keeps the case in which nothing is ever granted from slowing the
// suite.
constexpr app::PermissionsCheck::Timing quick{std::chrono::milliseconds(1), 3};

} // namespace

TEST(Permissions, EachRequestDoesWhatTheDesktopAllowsAndOnlyWhenNeeded) {
    FakeAccess access;
    app::Permissions permissions(access);
    std::vector<QString> shown;
    // Installed before the first request, so that the loop over granted permissions can also prove
    // that no help is shown.
    permissions.showHelp = [&](const QString& text) { shown.push_back(text); };

    // Granted: nothing happens.
    for (const auto p : core::Permissions::allCases)
        EXPECT_EQ(awaitTask(permissions.request(p)), PermissionState::granted);
    // Both counters only go up from zero, so a sum of 0 means that neither action was taken.
    EXPECT_EQ(access.soundSettingsOpened + access.accessibilityEnabled, 0);
    EXPECT_TRUE(shown.empty());

    // enablingWorks is still true here, so accessibility is the one permission of the three that a
    // request can turn to granted.
    access.states = {{Permission::microphone, PermissionState::denied},
                     {Permission::accessibility, PermissionState::denied},
                     {Permission::inputMonitoring, PermissionState::denied}};
    EXPECT_EQ(awaitTask(permissions.request(Permission::microphone)), PermissionState::denied);
    EXPECT_EQ(access.soundSettingsOpened, 1);
    // The result is the state read after the attempt: the fake flips its entry inside
    // enableAccessibility, and the request returns granted instead of the denied it began with.
    EXPECT_EQ(awaitTask(permissions.request(Permission::accessibility)), PermissionState::granted);
    EXPECT_EQ(access.accessibilityEnabled, 1);
    EXPECT_EQ(awaitTask(permissions.request(Permission::inputMonitoring)), PermissionState::denied);
    // A size of 1 also proves that the microphone and accessibility requests showed no help. It
    // has to be an ASSERT because the next line indexes the vector.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains("usermod -aG input")) << shown[0].toStdString();
}

TEST(PermissionsCheck, ReportsOnceUnlessAskedToRequest) {
    FakeAccess access;
    access.states[Permission::inputMonitoring] = PermissionState::denied;
    app::Permissions permissions(access);
    std::ostringstream out;
    // The status is 0 although inputMonitoring is denied: in this mode a missing permission is
    // reported, not treated as a failure.
    EXPECT_EQ(awaitTask(app::PermissionsCheck::run("yes", permissions, out, quick)), 0);
    EXPECT_EQ(lines(out.str()),
              std::vector<std::string>{
                  "[permissions] microphone=granted accessibility=granted inputMonitoring=denied"});
    EXPECT_EQ(access.soundSettingsOpened + access.accessibilityEnabled, 0);
}

TEST(PermissionsCheck, RequestModeRequestsWhatIsMissingAndPollsUntilGrantedOrOut) {
    // One run in request mode: start replaces the whole map of the fake, enablingWorks decides
    // whether the accessibility request succeeds, and status and lines are the expected exit
    // status and complete output.
    struct Case {
        const char* name;
        core::PermissionMap start;
        bool enablingWorks;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {"all granted: nothing requested, the summary printed twice",
         {{Permission::microphone, PermissionState::granted},
          {Permission::accessibility, PermissionState::granted},
          {Permission::inputMonitoring, PermissionState::granted}},
         true,
         0,
         {"[permissions] microphone=granted accessibility=granted inputMonitoring=granted",
          "[permissions] microphone=granted accessibility=granted inputMonitoring=granted"}},
        {"accessibility turned on by the request",
         {{Permission::microphone, PermissionState::granted},
          {Permission::accessibility, PermissionState::denied},
          {Permission::inputMonitoring, PermissionState::granted}},
         true,
         0,
         {"[permissions] microphone=granted accessibility=denied inputMonitoring=granted",
          "[permissions] requesting accessibility",
          "[permissions] microphone=granted accessibility=granted inputMonitoring=granted"}},
        {"never granted: every missing one requested in order, one line per change, then status 1",
         {{Permission::microphone, PermissionState::denied},
          {Permission::accessibility, PermissionState::denied},
          {Permission::inputMonitoring, PermissionState::denied}},
         false,
         1,
         {"[permissions] microphone=denied accessibility=denied inputMonitoring=denied",
          "[permissions] requesting microphone", "[permissions] requesting accessibility",
          "[permissions] requesting inputMonitoring",
          "[permissions] microphone=denied accessibility=denied inputMonitoring=denied"}},
    };
    for (const auto& c : cases) {
        // A new fake for each case, since a request can change the states and the counters.
        FakeAccess access;
        access.states = c.start;
        access.enablingWorks = c.enablingWorks;
        app::Permissions permissions(access);
        // Takes the help text that the request for a denied inputMonitoring produces. This test
        // looks only at the printed lines and the status.
        permissions.showHelp = [](const QString&) {};
        std::ostringstream out;
        EXPECT_EQ(awaitTask(app::PermissionsCheck::run("request", permissions, out, quick)), c.status)
            << c.name;
        // The whole list is compared, so a summary printed by a poll that saw no change would fail
        // the last case, which allows five lines: the first summary, three requests and the
        // closing summary.
        EXPECT_EQ(lines(out.str()), c.lines) << c.name;
    }
}
