#include "ipc/StartArguments.h"
#include "platform/process/ChildProcessRuntime.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sorvane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// True when no process has the id any more: it ended and was collected (a zombie still has one).
bool gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Kills a child that a failing test left running.
struct Leftover {
    pid_t pid;
    ~Leftover() {
        if (pid > 0 && !gone(pid)) ::kill(pid, SIGKILL);
    }
};

// Two resources: "echo" writes back what it received on descriptor 4, a "|", then its own command line;
// "stubborn" ignores SIGTERM, writes its process id and a newline, and sleeps.
struct RuntimeFixture : ::testing::Test {
    const sorvane::testing::TempFolder scratch;
    const fs::path dir = scratch.path();
    void SetUp() override {
        std::ofstream(dir / "echo.bundle")
            << "#!/bin/sh\ncat <&4 >&3\nprintf '|' >&3\ncat /proc/$$/cmdline >&3\n";
        fs::permissions(dir / "echo.bundle", fs::perms::owner_all);
        std::ofstream(dir / "stubborn.bundle") << "#!/bin/sh\ntrap '' TERM\necho $$ >&3\nexec sleep 600\n";
        fs::permissions(dir / "stubborn.bundle", fs::perms::owner_all);
    }

    static pid_t readPid(platform::WorkletChannel& channel) {
        std::string line;
        while (line.empty() || line.back() != '\n') {
            const auto r = channel.read();
            if (r.kind != platform::ChannelRead::Kind::chunk) return -1;
            line.append(r.bytes.begin(), r.bytes.end());
        }
        return std::stoi(line);
    }

    static std::string readAll(platform::WorkletChannel& channel) {
        std::string out;
        for (auto r = channel.read(); r.kind == platform::ChannelRead::Kind::chunk; r = channel.read())
            out.append(r.bytes.begin(), r.bytes.end());
        return out;
    }
};

} // namespace

TEST_F(RuntimeFixture, ArgumentsReachTheChildOnTheirDescriptorAndNotOnItsCommandLine) {
    platform::ChildProcessRuntime runtime(dir);
    auto worklet = runtime.createWorklet(0, std::nullopt);
    const std::vector<std::string> args = {"/home/a b", "app",
                                           R"({"MODEL_URL":"https://user:secret-token@host/m"})"};
    worklet->start("echo", "bundle", args);
    const std::string received = readAll(*worklet->ipc());
    const auto bar = received.find('|');
    ASSERT_NE(bar, std::string::npos) << received;
    EXPECT_EQ(ipc::StartArguments::decode(received.substr(0, bar)), args);
    const std::string commandLine = received.substr(bar + 1);
    EXPECT_NE(commandLine.find("echo.bundle"), std::string::npos) << commandLine;
    EXPECT_EQ(commandLine.find("secret-token"), std::string::npos) << commandLine;
    worklet->terminate();
}

TEST_F(RuntimeFixture, AChildIgnoringSigtermIsKilledWhenItsGraceRunsOutAndCollected) {
    pid_t pid = -1;
    {
        platform::ChildProcessRuntime runtime(dir, 50ms);
        auto worklet = runtime.createWorklet(0, std::nullopt);
        worklet->start("stubborn", "bundle", {});
        pid = readPid(*worklet->ipc());
        ASSERT_GT(pid, 0);
        worklet->terminate();
    } // the worklet and its runtime go at once, as a worker host's do
    const Leftover leftover{pid};
    EXPECT_FALSE(gone(pid)) << "terminate() does not wait out the grace";
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone(pid); }, 10000));
}

TEST_F(RuntimeFixture, AChildStillInItsGraceWhenTheProgramEndsIsKilledAndCollected) {
    QProcess program;
    program.start(SORVANE_ENDS_IN_GRACE, {QString::fromStdString(dir.string())});
    ASSERT_TRUE(program.waitForFinished(30000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const pid_t pid = program.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(pid, 0);
    const Leftover leftover{pid};
    EXPECT_TRUE(gone(pid)) << "the child outlived the program that started it";
}

TEST_F(RuntimeFixture, AnArgumentHoldingNulIsRefusedBeforeAnythingStarts) {
    platform::ChildProcessRuntime runtime(dir);
    auto worklet = runtime.createWorklet(0, std::nullopt);
    EXPECT_THROW(worklet->start("echo", "bundle", {"home", std::string("a\0b", 3)}), platform::WorkletError);
    EXPECT_EQ(worklet->ipc(), nullptr);
}
