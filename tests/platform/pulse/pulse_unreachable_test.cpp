// Without an audio server every Pulse call fails softly: nothing muted, nothing playing, no input, a
// logged failure for mute requests, and a capture engine that refuses to start with the reason.
#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/SystemOutput.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace sorvane::platform;

namespace {

// Holds the captured messages in a function-local static because the Qt message handler is a plain
// function pointer: the lambda installed in SetUp can capture nothing and reaches the list through
// this call.
std::vector<std::string>& warnings() {
    static std::vector<std::string> w;
    return w;
}

struct PulseUnreachableTest : ::testing::Test {
    // An unset variable reads as a null byte array, which is how TearDown knows to unset it again
    // instead of leaving it set but empty.
    QByteArray savedServer = qgetenv("PULSE_SERVER");
    QtMessageHandler previous = nullptr;
    void SetUp() override {
        qputenv("PULSE_SERVER", "unix:/nonexistent/sorvane-test/native");
        warnings().clear();
        // Records messages of every type, so a test that checks the count also proves that nothing
        // else was logged.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            warnings().push_back(m.toStdString());
        });
    }
    void TearDown() override {
        qInstallMessageHandler(previous);
        if (savedServer.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", savedServer);
    }
};

TEST_F(PulseUnreachableTest, OutputReadsAsAudibleSilenceAndMuteFailureIsLogged) {
    EXPECT_EQ(PulseConnection::shared(), nullptr);
    SystemOutput output;
    EXPECT_FALSE(output.isMuted());
    EXPECT_FALSE(output.isPlaying());
    output.setMuted(true);
    output.setMuted(false);
    const std::string refused = std::to_string(PA_ERR_CONNECTIONREFUSED);
    // Exactly two: the failed connection and the two queries before the mute requests must log
    // nothing. The assertion also guards the indexing below.
    ASSERT_EQ(warnings().size(), 2u);
    EXPECT_EQ(warnings()[0], "Sorvane: could not mute the output (" + refused + ")");
    EXPECT_EQ(warnings()[1], "Sorvane: could not unmute the output (" + refused + ")");
}

TEST_F(PulseUnreachableTest, CaptureHasNoInputAndRefusesToStart) {
    PulseAudioSystem system;
    EXPECT_FALSE(system.reachable());
    EXPECT_TRUE(system.sources().empty());
    EXPECT_FALSE(system.defaultSource());
    auto engine = system.makeEngine();
    const auto format = engine->inputFormat();
    EXPECT_EQ(format.sampleRate, 0);
    EXPECT_EQ(format.channels, 0u);
    // Installing a tap must not throw without a server; only start() reports the failure, and
    // removing the tap and stopping afterwards must still be harmless.
    engine->installTap({48000, 2, sorvane::ipc::SampleType::float32}, 2048,
                       [](const void*, std::uint32_t) {});
    EXPECT_THROW(engine->start(), CaptureEngineError);
    engine->removeTap();
    engine->stop();
}

} // namespace
