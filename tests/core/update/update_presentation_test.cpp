/*
 * Checks the texts and actions that the update menu and version row show for each update state,
 * and the rule for when an update may go unnoticed. A presentation is computed from four inputs:
 * the state, the running version, the edition and the outcome of the last check. The tests build
 * one for each combination of interest and compare its fields. The quiet-moment rule is a separate
 * function of three facts and a threshold.
 */
#include "core/update/QuietMoment.h"
#include "core/update/UpdatePresentation.h"

#include <gtest/gtest.h>

using namespace sorvane::core;
using Action = UpdatePresentation::Action;

namespace {
// Typed as an optional Action, so it can be used both in the tables and directly in comparisons.
constexpr std::optional<Action> noAction = std::nullopt;
}

TEST(UpdatePresentation, StandardEditionRowPerState) {
    // The last check only shows through while the state is idle, where it adds "Up to date" or
    // "Couldn't check" to the version row. Any other state speaks for itself: upToDate with a
    // failed last check still reads "Up to date", and failed after a good check reads "Couldn't
    // check".
    struct Case {
        UpdateState state;
        LastCheck lastCheck;
        const char* menuTitle;
        // Empty while checking or downloading, so a second check cannot be started from the menu
        // during either.
        std::optional<Action> menuAction;
        const char* versionRow;
        std::optional<Action> versionAction;
        // Set for the ready state alone, the one in which a restart is offered.
        bool showsDot;
        // Names the running version until an update is ready, then the waiting one. A download in
        // progress still gives 1.4.2, not 1.5.0.
        const char* whatsNew;
    } cases[] = {
        {UpdateState::idle(), LastCheck::none, "Check for Updates\u2026", Action::check, "Sorvane 1.4.2",
         Action::check, false, "1.4.2"},
        {UpdateState::idle(), LastCheck::upToDate, "Check for Updates\u2026", Action::check,
         "Sorvane 1.4.2 \u00B7 Up to date", Action::check, false, "1.4.2"},
        {UpdateState::idle(), LastCheck::failed, "Check for Updates\u2026", Action::check,
         "Sorvane 1.4.2 \u00B7 Couldn't check", Action::check, false, "1.4.2"},
        {UpdateState::checking(), LastCheck::failed, "Checking for Updates\u2026", noAction,
         "Sorvane 1.4.2 \u00B7 Checking\u2026", noAction, false, "1.4.2"},
        {UpdateState::downloading("1.5.0"), LastCheck::none, "Check for Updates\u2026", noAction,
         "Downloading 1.5.0\u2026", noAction, false, "1.4.2"},
        {UpdateState::ready("1.5.0"), LastCheck::none, "Restart to Update to 1.5.0", Action::restart,
         "Version 1.5.0 is ready", Action::restart, true, "1.5.0"},
        {UpdateState::upToDate(), LastCheck::failed, "Sorvane is up to date", Action::check,
         "Sorvane 1.4.2 \u00B7 Up to date", Action::check, false, "1.4.2"},
        {UpdateState::failed(), LastCheck::upToDate, "Couldn't check. Try Again", Action::check,
         "Sorvane 1.4.2 \u00B7 Couldn't check", Action::check, false, "1.4.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.versionRow);
        const UpdatePresentation p(c.state, "1.4.2", Edition::standard, c.lastCheck);
        EXPECT_EQ(p.menuTitle, c.menuTitle);
        EXPECT_EQ(p.menuAction, c.menuAction);
        EXPECT_EQ(p.versionRow, c.versionRow);
        EXPECT_EQ(p.versionAction, c.versionAction);
        EXPECT_EQ(p.showsDot, c.showsDot);
        EXPECT_TRUE(p.showsUpdateRows);
        EXPECT_EQ(p.whatsNewVersion, c.whatsNew);
    }
}

TEST(UpdatePresentation, OfflineEditionIgnoresTheState) {
    // These states would give differing titles, actions and dots in the standard edition. Here
    // each must produce the same fixed result, even ready("2.0") and a failed last check.
    for (const auto& state :
         {UpdateState::idle(), UpdateState::ready("2.0"), UpdateState::checking(), UpdateState::failed()}) {
        const UpdatePresentation p(state, "1.4.2", Edition::offline, LastCheck::failed);
        EXPECT_EQ(p.menuTitle, "Check for Updates\u2026");
        EXPECT_EQ(p.menuAction, noAction);
        EXPECT_EQ(p.versionRow, "Offline edition \u00B7 download new versions from sorvane.app");
        EXPECT_EQ(p.versionAction, noAction);
        EXPECT_FALSE(p.showsDot);
        EXPECT_FALSE(p.showsUpdateRows);
        EXPECT_EQ(p.whatsNewVersion, "1.4.2");
    }
}

TEST(UpdateState, EqualityComparesCaseAndVersion) {
    EXPECT_EQ(UpdateState::ready("1.5.0"), UpdateState::ready("1.5.0"));
    EXPECT_NE(UpdateState::ready("1.5.0"), UpdateState::ready("1.5.1"));
    // Same version, different case: comparing the version alone would wrongly call these equal.
    EXPECT_NE(UpdateState::ready("1.5.0"), UpdateState::downloading("1.5.0"));
    EXPECT_NE(UpdateState::upToDate(), UpdateState::idle());
    EXPECT_EQ(UpdateState::downloading("1.5.0").version(), "1.5.0");
}

TEST(QuietMoment, QuietOnlyWithNothingOpenNothingDictatingAndLongEnoughIdle) {
    // Both flags veto on their own, however long the idle time is. The time must reach the
    // threshold without rounding: 599.999 is not enough, 600 is.
    struct Case {
        bool windowOpen;
        bool dictating;
        double idle;
        bool quiet;
    } cases[] = {
        {false, false, 600, true}, // equality counts
        {false, false, 599, false},  {false, false, 599.999, false}, {false, false, 86400, true},
        {true, false, 86400, false}, {false, true, 86400, false},    {true, true, 600, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuietMoment::isQuiet(c.windowOpen, c.dictating, c.idle, QuietMoment::defaultThreshold),
                  c.quiet)
            << c.windowOpen << c.dictating << ' ' << c.idle;
    // Pins the value that the rows above are written around; changing the default means changing
    // them too.
    EXPECT_EQ(QuietMoment::defaultThreshold, 600);
}
