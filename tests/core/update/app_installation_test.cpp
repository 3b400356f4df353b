/*
 * Tests the folder layout an update works on: a root with one folder per version and a link named
 * current that names the one in use. The fixture builds such a root with 0.1.0 as the running
 * version. From there the tests follow an update: locating the installation or saying why it
 * cannot be updated, placing a staged version and switching the link, and removing what is left
 * over afterwards. The user id is passed in, so other users and root can be tried without changing
 * accounts.
 */
#include "core/update/AppInstallation.h"
#include "support/ReleaseFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace sorvane::core;
using namespace sorvane::testing;
namespace fs = std::filesystem;

class AppInstallationTest : public ::testing::Test {
protected:
    TempFolder scratch;
    const fs::path root = scratch / "lib/sorvane";
    fs::path running;
    uid_t user = 0;

    void SetUp() override {
        running = makeVersionFolder(root, "0.1.0", "old program", manifestJson("0.1.0"));
        pointCurrentAt(root, "0.1.0");
        // This user has to own the installation and must not be root, otherwise locate refuses it.
        user = installationUser(root);
    }

    // Turns a refusal into an exception with its reason, so a broken setup stops the test with
    // that text instead of reading an empty optional.
    AppInstallation located() {
        auto found = AppInstallation::locate(running / "sorvane", user);
        if (!found.installation) throw std::runtime_error(found.whyNot);
        return *found.installation;
    }
    // Reads the link itself and does not follow it, so the result is a bare version such as 0.1.0.
    std::string current() { return fs::read_symlink(root / "current").string(); }
};

TEST_F(AppInstallationTest, APerUserInstallationIsLocatedFromItsRunningProgram) {
    const auto installation = located();
    EXPECT_EQ(installation.root(), fs::canonical(root));
    EXPECT_EQ(installation.running(), fs::canonical(running));
    EXPECT_EQ(installation.programName(), "sorvane");
    // The path goes through current and not through the version folder, so after a switch it leads
    // to the new program.
    EXPECT_EQ(installation.currentProgram(), fs::canonical(root) / "current/sorvane");
    // Started through a link in bin, as users do.
    fs::create_directories(scratch / "bin");
    fs::create_symlink("../lib/sorvane/current/sorvane", scratch / "bin/sorvane");
    EXPECT_TRUE(AppInstallation::locate(scratch / "bin/sorvane", user).installation);
}

TEST_F(AppInstallationTest, OtherPlacesAreNotUpdatedAndSayWhy) {
    makeVersionFolder(root, "0.0.9", "older", manifestJson("0.0.9"));
    writeFile(scratch / "build/sorvane", "built", 0755);
    // The same program is accepted for its owner, so in the cases of another user and of root the
    // user id alone causes the refusal. 0.0.9 is a complete version folder and fails because
    // current names 0.1.0.
    struct Case {
        const char* name;
        fs::path program;
        uid_t user;
        const char* reason;
    } cases[] = {
        {"a build folder", scratch / "build/sorvane", user, "not from an installation"},
        {"a version that is not current", root / "0.0.9/sorvane", user, "not from an installation"},
        {"owned by another user", running / "sorvane", user + 1, "Installed by the system in"},
        {"run as root", running / "sorvane", 0, "when run as root"},
        {"no program", running / "missing", user, "can't find its own program"},
    };
    for (const auto& c : cases) {
        const auto found = AppInstallation::locate(c.program, c.user);
        EXPECT_FALSE(found.installation) << c.name;
        EXPECT_NE(found.whyNot.find(c.reason), std::string::npos) << c.name << ": " << found.whyNot;
    }
}

TEST_F(AppInstallationTest, InstallPlacesTheNewVersionAndSwitchesCurrentLast) {
    const auto installation = located();
    const auto unpacked =
        makeVersionFolder(installation.staging(), "0.2.0", "new program", manifestJson("0.2.0"));
    // The callback reads the link at both steps, which proves the order: the new folder is in
    // place before current names it.
    std::vector<std::string> seen;
    installation.install(unpacked, "0.2.0", [&](InstallStep step) {
        // When the new folder is placed, current still names the old version.
        seen.push_back(step == InstallStep::placed ? "placed " + current() : "switched " + current());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"placed 0.1.0", "switched 0.2.0"}));
    EXPECT_EQ(readFile(installation.currentProgram()), "new program");
    EXPECT_EQ(readFile(running / "sorvane"), "old program"); // the running version stays whole
    EXPECT_FALSE(fs::exists(unpacked));
    EXPECT_FALSE(fs::exists(root / ".current.new"));
}

TEST_F(AppInstallationTest, AFailedInstallLeavesCurrentAsItWas) {
    const auto installation = located();
    // None of the staged folders exists. Two calls also name a version that must not be used: one
    // that climbs out of the root, and the one now running.
    EXPECT_THROW(installation.install(installation.staging() / "0.2.0", "0.2.0"), InstallError);
    EXPECT_THROW(installation.install(installation.staging() / "x", "../evil"), InstallError);
    EXPECT_THROW(installation.install(installation.staging() / "x", "0.1.0"),
                 InstallError); // the running one
    EXPECT_EQ(current(), "0.1.0");
    EXPECT_EQ(readFile(root / "current/sorvane"), "old program");
}

TEST_F(AppInstallationTest, LeftoversOfAnInterruptedUpdateAreRemovedAndTheRestKept) {
    const auto installation = located();
    makeVersionFolder(root, "0.0.9", "older", manifestJson("0.0.9")); // replaced earlier
    makeVersionFolder(root, "0.2.0", "placed, never switched", manifestJson("0.2.0"));
    writeFile(installation.staging() / "0.3.0/sorvane", "half unpacked");
    fs::create_symlink("0.2.0", root / ".current.new");
    writeFile(root / "9.9.9/notes.txt", "not a version folder this layout made");
    writeFile(root / "tools/x", "someone else's");

    installation.removeLeftovers();
    // 0.0.9, 0.2.0 and .current.new are gone. 9.9.9 has a name like a version but holds neither
    // program nor manifest, so it is kept like any other folder.
    EXPECT_EQ(entryNames(root), (std::vector<std::string>{"0.1.0", "9.9.9", "current", "tools"}));
}

TEST_F(AppInstallationTest, AfterASwitchTheOldVersionIsALeftoverOnlyOnceItNoLongerRuns) {
    const auto old = located();
    old.install(makeVersionFolder(old.staging(), "0.2.0", "new", manifestJson("0.2.0")), "0.2.0");
    // current names 0.2.0 by now, but old still stands for the process started from 0.1.0, so that
    // folder has to stay. The instance located from 0.2.0 below removes it.
    old.removeLeftovers(); // the old process still runs from 0.1.0
    EXPECT_TRUE(fs::exists(root / "0.1.0"));
    const auto relaunched = AppInstallation::locate(root / "0.2.0/sorvane", user).installation;
    ASSERT_TRUE(relaunched);
    relaunched->removeLeftovers();
    EXPECT_FALSE(fs::exists(root / "0.1.0"));
    EXPECT_TRUE(fs::exists(root / "0.2.0/sorvane"));
}
