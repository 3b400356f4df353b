/*
 * Checks how AppPaths picks the data home and the config home from environment variables, using
 * real folders under a temporary root. A test fills the env map and passes a lookup over that map
 * to the code, so the process environment plays no part in the values it sees. The lookup also
 * logs the names it is asked for, which lets a test prove that a variable was not consulted.
 * Resolving the data home can move a directory on disk, so folders are created before the call and
 * inspected after it.
 */
#include "core/settings/AppPaths.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace sorvane::core;
namespace fs = std::filesystem;

namespace {

struct PathsFixture : ::testing::Test {
    sorvane::testing::TempFolder scratch;
    const fs::path root = scratch.path();
    std::map<std::string, std::string> env;
    // Names in the order they were asked for, repeats included. Nothing clears the list, so it
    // covers every lookup made within one test.
    std::vector<std::string> asked;

    AppPaths::Environment environment() {
        // The function holds a pointer to the fixture and must not outlive it. A missing name
        // gives nullopt, while a name mapped to "" gives an empty string, so unset and empty stay
        // distinct for the caller.
        return [this](const std::string& name) -> std::optional<std::string> {
            asked.push_back(name);
            const auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
    }
    fs::path resolve() { return AppPaths::resolveHome(environment()); }
};

} // namespace

TEST_F(PathsFixture, SorvaneHomeWinsAndNoFormerDirectoryIsTouched) {
    fs::create_directories(root / "data" / "Zefo");
    env = {{"SORVANE_HOME", (root / "custom").string()}, {"XDG_DATA_HOME", (root / "data").string()}};
    EXPECT_EQ(resolve(), root / "custom");
    EXPECT_TRUE(fs::exists(root / "data" / "Zefo"));
    EXPECT_FALSE(fs::exists(root / "data" / "Sorvane"));
    EXPECT_EQ(asked, std::vector<std::string>{"SORVANE_HOME"});
    EXPECT_FALSE(fs::exists(root / "custom")) << "the home is not created here";
}

TEST_F(PathsFixture, XdgDataHomeWithMigrationFromTheFirstFormerName) {
    fs::create_directories(root / "data" / "Zefo");
    std::ofstream(root / "data" / "Zefo" / "rules.json") << "{}";
    // With both former directories present, just the first is moved; this one has to stay where it
    // is.
    fs::create_directories(root / "data" / "Pelna");
    env = {{"XDG_DATA_HOME", (root / "data").string()}};
    EXPECT_EQ(resolve(), root / "data" / "Sorvane");
    EXPECT_TRUE(fs::exists(root / "data" / "Sorvane" / "rules.json"));
    EXPECT_FALSE(fs::exists(root / "data" / "Zefo"));
    EXPECT_TRUE(fs::exists(root / "data" / "Pelna"));
}

TEST_F(PathsFixture, FallsBackToLocalShareUnderHome) {
    struct Case {
        std::map<std::string, std::string> env;
    };
    // Unset, empty and relative XDG_DATA_HOME all mean ~/.local/share; an empty SORVANE_HOME is unset.
    const std::vector<Case> cases = {
        {{{"HOME", root.string()}}},
        {{{"HOME", root.string()}, {"XDG_DATA_HOME", ""}}},
        {{{"HOME", root.string()}, {"XDG_DATA_HOME", "relative/dir"}}},
        {{{"HOME", root.string()}, {"SORVANE_HOME", ""}}},
    };
    for (const auto& c : cases) {
        env = c.env;
        EXPECT_EQ(resolve(), root / ".local" / "share" / "Sorvane");
    }
}

TEST_F(PathsFixture, ExistingHomeIsKeptAndTheFormerDirectoryLeftAlone) {
    fs::create_directories(root / "data" / "Sorvane");
    fs::create_directories(root / "data" / "Pelna");
    env = {{"XDG_DATA_HOME", (root / "data").string()}};
    EXPECT_EQ(resolve(), root / "data" / "Sorvane");
    EXPECT_TRUE(fs::exists(root / "data" / "Pelna"));
}

TEST_F(PathsFixture, ConfigHomeIsXdgConfigHomeOrDotConfig) {
    const std::pair<std::map<std::string, std::string>, fs::path> cases[] = {
        {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}}, "/cfg"},
        {{{"HOME", "/home/ann"}}, "/home/ann/.config"},
        {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", ""}}, "/home/ann/.config"},
        {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "rel"}}, "/home/ann/.config"},
    };
    // The relative value "rel" is ignored like an empty one, so both end at .config under HOME.
    for (const auto& [variables, expected] : cases) {
        env = variables;
        EXPECT_EQ(AppPaths::configHome(environment()), expected);
    }
}
