// Whole update cycles of a real program: the update harness is installed into a scratch installation,
// reads a feed from a loopback server, downloads and verifies a package signed with the publisher's tool,
// installs it at a quiet moment and relaunches into it; or refuses, or is killed half-way.

#include "support/LoopbackHttpServer.h"
#include "support/ReleaseFixture.h"
#include "support/TempFolder.h"

#include <QDeadlineTimer>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

using namespace sorvane::testing;
namespace fs = std::filesystem;

extern char** environ;

namespace {

std::string output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

} // namespace

class UpdateInstall : public ::testing::Test {
protected:
    TempFolder scratch;
    const fs::path prefix = scratch / "prefix";
    const fs::path root = prefix / "lib/sorvane";
    const fs::path keyFile = scratch / "release.key";
    const fs::path logFile = scratch / "harness.log";
    const std::string harness = readFile(SORVANE_UPDATE_HARNESS);
    LoopbackHttpServer server;
    std::string publicKey;
    uid_t user = 0;

    void SetUp() override {
        // The publisher's key pair, made as a publisher makes it.
        publicKey = output(std::string(SORVANE_RELEASE_TOOL) + " keygen '" + keyFile.string() + "'");
        ASSERT_FALSE(publicKey.empty());
        makeVersionFolder(root, "0.1.0", harness, manifestJson("0.1.0"));
        pointCurrentAt(root, "0.1.0");
        fs::create_directories(prefix / "bin");
        fs::create_symlink("../lib/sorvane/current/sorvane", prefix / "bin/sorvane");
        user = installationUser(root);
    }

    // Packs the harness as `version`, signs it with the publisher's tool and lists it in the feed.
    void publish(const std::string& version, bool tamper = false) {
        const fs::path package = scratch / ("sorvane-" + version + ".tar.gz");
        writeTarGz(package, packageEntries(version, harness, manifestJson(version)));
        const std::string signature = output(std::string(SORVANE_RELEASE_TOOL) + " sign '" +
                                             keyFile.string() + "' '" + package.string() + "'");
        ASSERT_FALSE(signature.empty());
        std::string bytes = readFile(package);
        if (tamper) bytes[bytes.size() / 3] ^= 0x40;
        server.serve(package.filename().string(), {bytes});
        server.serve(
            "feed.xml",
            {feedXml({feedItem("0.1.0", "sorvane-0.1.0.tar.gz", 100, signature),
                      feedItem(version, package.filename().string(), long(bytes.size()), signature)})});
    }

    // Runs the installed program the way a user starts it and waits for it; the wait status.
    int runInstalled(const std::vector<std::string>& extraEnv = {}, std::string feed = "") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back("SORVANE_UPDATE_FEED=" + (feed.empty() ? server.url("feed.xml") : feed));
        env.push_back("SORVANE_UPDATE_INTERVAL=10"); // first check after 1 s
        env.push_back("SORVANE_QUIET_IDLE_SECONDS=1");
        env.push_back("HARNESS_LOG=" + logFile.string());
        env.push_back("HARNESS_PUBLIC_KEY=" + publicKey);
        env.push_back("HARNESS_USER=" + std::to_string(user));
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string program = (prefix / "bin/sorvane").string();
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
        int status = 0;
        QDeadlineTimer deadline(120000);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "the harness did not finish";
                break;
            }
            QThread::msleep(50);
        }
        return status;
    }

    std::string installedVersion() { return output("'" + (prefix / "bin/sorvane").string() + "' --version"); }
    std::string log() { return readFile(logFile); }
    bool logged(const std::string& text) { return log().find(text) != std::string::npos; }
    // Waits for the relaunched program, which is no child of this test, to write its last line.
    void waitForLog(const std::string& text) {
        QDeadlineTimer deadline(120000);
        while (!logged(text) && !deadline.hasExpired())
            QThread::msleep(100);
        ASSERT_TRUE(logged(text)) << "no \"" << text << "\" in:\n" << log();
    }
};

TEST_F(UpdateInstall, AnUpdateIsInstalledAtAQuietMomentAndTheNewVersionTakesOver) {
    publish("0.2.0");
    const int status = runInstalled();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
    waitForLog("exiting 0.2.0 status 0");

    // The old program ended before the new one started, and the new one found nothing newer.
    const auto all = lines(log());
    const auto at = [&](const std::string& prefix) {
        return std::find_if(all.begin(), all.end(), [&](const auto& l) { return l.rfind(prefix, 0) == 0; }) -
               all.begin();
    };
    EXPECT_LT(at("state downloading(0.2.0)"), at("state ready(0.2.0)")) << log();
    EXPECT_LT(at("step switched"), at("exiting 0.1.0 status 0")) << log();
    EXPECT_LT(at("exiting 0.1.0 status 0"), at("started 0.2.0")) << log();
    EXPECT_LT(at("started 0.2.0"), at("state upToDate lastCheck upToDate")) << log();
    EXPECT_EQ(installedVersion(), "0.2.0");
    // The new version removed the old one when it started.
    EXPECT_EQ(entryNames(root), (std::vector<std::string>{"0.2.0", "current"}));
}

TEST_F(UpdateInstall, ATamperedPackageIsRefusedAndTheInstalledVersionKeepsWorking) {
    publish("0.2.0", true);
    const int status = runInstalled();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << log();
    EXPECT_TRUE(logged("does not match its signature")) << log();
    EXPECT_FALSE(logged("step unpacked")) << log();
    EXPECT_EQ(installedVersion(), "0.1.0");
    EXPECT_EQ(entryNames(root), (std::vector<std::string>{"0.1.0", "current"}));
}

TEST_F(UpdateInstall, AFeedWithNothingNewerLeavesEverythingAsItIs) {
    server.serve("feed.xml", {feedXml({feedItem("0.1.0", "sorvane-0.1.0.tar.gz", 100, "x")})});
    const int status = runInstalled();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
    EXPECT_TRUE(logged("state upToDate lastCheck upToDate")) << log();
    EXPECT_EQ(installedVersion(), "0.1.0");
}

TEST_F(UpdateInstall, AServerThatIsGoneIsReported) {
    std::string gone;
    {
        LoopbackHttpServer closed;
        gone = closed.url("feed.xml");
    }
    const int status = runInstalled({}, gone);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << log();
    EXPECT_TRUE(logged("error couldn't fetch the update feed")) << log();
    EXPECT_EQ(installedVersion(), "0.1.0");
}

class UpdateInstallKilled : public UpdateInstall, public ::testing::WithParamInterface<const char*> {};

TEST_P(UpdateInstallKilled, LeavesAWorkingInstallationThatTheNextRunCompletes) {
    const std::string step = GetParam();
    publish("0.2.0");
    const int status = runInstalled({"HARNESS_KILL_AT=" + step});
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << log();
    // Killed before the switch: the old version is whole. After it: the new one is.
    EXPECT_EQ(installedVersion(), step == "switched" ? "0.2.0" : "0.1.0");

    // The next start clears what was left and ends on 0.2.0 with nothing else in the installation.
    fs::remove(logFile);
    const int again = runInstalled();
    EXPECT_TRUE(WIFEXITED(again) && WEXITSTATUS(again) == 0) << log();
    waitForLog("exiting 0.2.0 status 0");
    EXPECT_EQ(installedVersion(), "0.2.0");
    EXPECT_EQ(entryNames(root), (std::vector<std::string>{"0.2.0", "current"}));
}

INSTANTIATE_TEST_SUITE_P(UpdateInstall, UpdateInstallKilled,
                         ::testing::Values("unpacked", "placed", "switched"),
                         [](const auto& info) { return std::string(info.param); });
