// The audio server going away in the middle of a recording: the recording is interrupted as a lost
// input, and everything that asks the server afterwards answers "nothing" without hanging.
#include "app/Backends.h"
#include "app/audio/AudioRecorder.h"
#include "audio_session.h"
#include "platform/pulse/SystemOutput.h"

#include <atomic>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using sorvane::app::AudioRecorder;
namespace t = sorvane::testing;

namespace {

// Records through the real audio backend while a Qt message handler collects the log lines of one
// category, then makes the server exit and checks the recorder, the log and later queries. The
// lines sit in a function-local static because the handler is a plain function pointer, so its
// lambda can capture nothing. The server must stay down for the later checks to mean anything.
std::vector<std::string>& auditLog() {
    static std::vector<std::string> lines;
    return lines;
}

TEST(AudioServerLoss, RecordingIsInterruptedAndLaterCallsFailSoftly) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
        if (ctx.category && std::string(ctx.category) == "com.quellix.sorvane.audio")
            auditLog().push_back(msg.toStdString());
    });
    AudioRecorder recorder{sorvane::app::Backends::audioSystem()};
    std::atomic<std::size_t> bytes{0};
    int interruptions = 0;
    recorder.startRecording(
        std::nullopt, [&](const sorvane::ipc::Bytes& b) { bytes += b.size(); }, [](float) {},
        [&] { ++interruptions; });
    // More than 3200 bytes must arrive first, so the server exits under a stream already
    // delivering audio.
    ASSERT_TRUE(t::waitUntil([&] { return bytes > 3200; }));

    ASSERT_TRUE(t::pactl({"exit"}));
    ASSERT_TRUE(t::waitUntil([&] { return interruptions == 1; }));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.hasEngine());
    // std::find compares whole strings, so a prefix or changed wording in the logged message fails
    // this check.
    EXPECT_NE(std::find(auditLog().begin(), auditLog().end(), "audio input lost (device gone); stopping"),
              auditLog().end());

    EXPECT_FALSE(QCoro::waitFor(AudioRecorder::requestPermission(sorvane::app::Backends::audioSystem())));
    EXPECT_TRUE(sorvane::app::AudioDevices::inputs(*sorvane::app::Backends::audioSystem()).empty());
    EXPECT_THROW(recorder.startEngine(), AudioRecorder::RecorderError);
    sorvane::platform::SystemOutput output;
    EXPECT_FALSE(output.isMuted());
    EXPECT_FALSE(output.isPlaying());
    qInstallMessageHandler(nullptr);
}

} // namespace
