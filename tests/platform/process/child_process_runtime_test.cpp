#include "ipc/StartArguments.h"
#include "platform/process/ChildProcessRuntime.h"
#include "support/TempFolder.h"

#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sorvane;
namespace fs = std::filesystem;

namespace {

// A resource that writes back what it received on descriptor 4, a "|", then its own command line.
struct RuntimeFixture : ::testing::Test {
    const sorvane::testing::TempFolder scratch;
    const fs::path dir = scratch.path();
    void SetUp() override {
        std::ofstream(dir / "echo.bundle")
            << "#!/bin/sh\ncat <&4 >&3\nprintf '|' >&3\ncat /proc/$$/cmdline >&3\n";
        fs::permissions(dir / "echo.bundle", fs::perms::owner_all);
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
    QTest::qWait(50); // lets the reaper collect the child
}

TEST_F(RuntimeFixture, AnArgumentHoldingNulIsRefusedBeforeAnythingStarts) {
    platform::ChildProcessRuntime runtime(dir);
    auto worklet = runtime.createWorklet(0, std::nullopt);
    EXPECT_THROW(worklet->start("echo", "bundle", {"home", std::string("a\0b", 3)}), platform::WorkletError);
    EXPECT_EQ(worklet->ipc(), nullptr);
}
