/*
 * Drives AudioRecorder against a scripted audio system. Fixture tests fill a FakeWorld with
 * sources, start the recorder through a FakeSystem built on that world, then act as the sound
 * server by feeding sine buffers or announcing configuration changes on world.engine(). Results
 * are read from the vectors the callbacks fill, from the recorder's accessors and from log lines
 * caught by a replaced Qt message handler. Sources have to be arranged before the start or change
 * that should see them, and world.engine() is asked for again after a change, because a restart
 * may have put another engine there.
 */
#include "app/audio/AudioRecorder.h"
#include "app/audio/audio_fakes.h"

#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

using sorvane::app::AudioRecorder;
using sorvane::testing::FakeSystem;
using sorvane::testing::FakeWorld;

namespace {

// Collects the messages of the audio log category.
class AudioLog {
public:
    // Qt takes a plain function as message handler, with no object attached, so the lines live in
    // a static vector that outlasts this object. Clearing it here keeps one test's messages out of
    // the next test's counts.
    AudioLog() {
        lines().clear();
        previous_ = qInstallMessageHandler(&AudioLog::handle);
    }
    ~AudioLog() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    // Compares whole lines, so the text passed in has to be the complete message.
    bool contains(const std::string& text) const {
        for (const auto& l : lines())
            if (l == text) return true;
        return false;
    }
    // Matches on the start of the line only, so a message whose ending varies can be counted, and
    // a result of 0 rules out a whole family of messages.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : lines())
            n += l.starts_with(prefix) ? 1 : 0;
        return n;
    }

private:
    // Messages of other categories are dropped while this handler is installed; they are not
    // passed on to the previous one. The category pointer is tested first because a std::string
    // cannot be built from null.
    static void handle(QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
        if (ctx.category && std::string(ctx.category) == "com.quellix.sorvane.audio")
            lines().push_back(msg.toStdString());
    }
    QtMessageHandler previous_;
};

// Packs values as 16-bit little-endian PCM, low byte first. For example -2000 becomes 0xF830 and
// is stored as 0x30, 0xF8.
std::vector<std::uint8_t> samples(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        out.push_back(std::uint8_t(u & 0xff));
        out.push_back(std::uint8_t(u >> 8));
    }
    return out;
}

// Builds n samples, which is 2n bytes. With alternate set, samples at odd indexes are negated; the
// squares stay the same, so the rms is exactly the magnitude of value while the signal swings both
// ways.
std::vector<std::uint8_t> repeated(int value, std::size_t n, bool alternate = false) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < n; ++i) {
        const int v = alternate && (i % 2) ? -value : value;
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        out.push_back(std::uint8_t(u & 0xff));
        out.push_back(std::uint8_t(u >> 8));
    }
    return out;
}

// The peak is an int because the magnitude of -32768 is 32768, one more than a 16-bit sample can
// hold.
struct MeasureCase {
    const char* name;
    std::vector<std::uint8_t> pcm;
    int peak;
    double level;
};

// The expected level maps -50 dBFS to 0 and full scale to 1, with 32768 as full scale. The sample
// value 33 lies near -59.9 dBFS, which would give about -0.2, so that row shows the result is held
// at 0.
TEST(AudioRecorderMeasure, PeakAndLevelFollowTheFormulas) {
    auto thirteen = repeated(16384, 6);
    thirteen.push_back(0x7f); // odd trailing byte, ignored
    // Half scale is about -6.02 dB, so the level is (-6.02 + 50) / 50, about 0.880.
    const double halfScaleLevel = (20 * std::log10(0.5) + 50) / 50;
    const std::vector<MeasureCase> cases = {
        {"square at +-32767", repeated(32767, 1024, true), 32767,
         (20 * std::log10(32767.0 / 32768) + 50) / 50},
        {"all -32768", repeated(-32768, 512), 32768, 1.0},
        {"silence", repeated(0, 512), 0, 0.0},
        {"rms 0.1 of full scale", repeated(3277, 512, true), 3277,
         (20 * std::log10(3277.0 / 32768) + 50) / 50},
        {"-60 dBFS shows as 0", repeated(33, 512, true), 33, 0.0},
        {"13 bytes are 6 samples", thirteen, 16384, halfScaleLevel},
        {"empty", {}, 0, 0.0},
        {"one odd byte", {0xff}, 0, 0.0},
        {"mixed signs", samples({100, -2000, 300}), 2000,
         (20 * std::log10(std::sqrt((100.0 * 100 + 2000.0 * 2000 + 300.0 * 300) / 3) / 32768) + 50) / 50},
    };
    // EXPECT checks with the case name let the remaining rows run after a failure and tell which
    // row it was.
    for (const auto& c : cases) {
        const auto m = AudioRecorder::measure(c.pcm);
        EXPECT_EQ(m.peak, c.peak) << c.name;
        EXPECT_NEAR(m.level, c.level, 1e-6) << c.name;
    }
    // The documented anchor points.
    EXPECT_NEAR(AudioRecorder::measure(repeated(32767, 64, true)).level, 0.999995, 1e-6);
    // A tenth of 32768 is 3276.8, so the sample 3277 lands about 0.00001 above 0.6. That is why
    // the tolerance is wider than on the line before.
    EXPECT_NEAR(AudioRecorder::measure(repeated(3277, 64, true)).level, 0.6, 1e-4);
}

// Member order matters, since destruction runs in reverse. The world comes before the system built
// on it, and the log comes last, so it collects only what is written after the recorder has been
// constructed and before it is destroyed.
struct AudioRecorderTest : ::testing::Test {
    FakeWorld world;
    std::shared_ptr<FakeSystem> system = std::make_shared<FakeSystem>(world);
    // What the callbacks collect, declared before the recorder so that it stops (and its audio thread
    // stops calling them) before they go.
    std::vector<std::uint8_t> pcm;
    std::vector<float> levels;
    int interruptions = 0;
    AudioRecorder recorder{system};
    AudioLog log;

    // The default is neither the first nor the last source added, so a recorder that simply took
    // one end of the list would be noticed. The headset is there to be chosen explicitly.
    AudioRecorderTest() {
        world.addSource(0, "speaker.monitor", "Monitor of Speaker", 2, true);
        world.addSource(1, "usb_mic", "USB Microphone");
        world.addSource(2, "headset", "Headset");
        world.defaultName = "usb_mic";
    }

    // Without a uid the recorder picks the input itself. The buffers arrive by reference, so their
    // bytes are appended to pcm, which keeps growing across recordings within one test.
    void start(std::optional<std::string> uid = std::nullopt) {
        recorder.startRecording(
            std::move(uid),
            [this](const sorvane::ipc::Bytes& b) { pcm.insert(pcm.end(), b.begin(), b.end()); },
            [this](float l) { levels.push_back(l); }, [this] { ++interruptions; });
    }
};

TEST_F(AudioRecorderTest, ChosenDeviceIsUsedAndNamed) {
    start("headset");
    ASSERT_NE(world.engine(), nullptr);
    EXPECT_EQ(world.engine()->device, "headset");
    // The engine is addressed by the source's id, while deviceName() reports its readable label.
    EXPECT_EQ(recorder.deviceName(), "Headset");
    EXPECT_TRUE(recorder.isRecording());
}

// An id that matches no source is not an error: the default input takes over and its label is
// reported. The empty log shows that the swap leaves no message in the audio category.
TEST_F(AudioRecorderTest, MissingChosenDeviceFallsBackToDefaultSilently) {
    start("unplugged");
    ASSERT_NE(world.engine(), nullptr);
    EXPECT_EQ(world.engine()->device, "");
    EXPECT_EQ(recorder.deviceName(), "USB Microphone");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AudioRecorderTest, NoInputRefusesToStart) {
    world.defaultName = "speaker.monitor"; // only a monitor: not a microphone
    world.removeSource("usb_mic");
    world.removeSource("headset");
    // A try block is used in place of EXPECT_THROW because both the error's case and its text are
    // checked. FAIL() leaves the test if the start goes through.
    try {
        start();
        FAIL() << "started without an input";
    } catch (const AudioRecorder::RecorderError& e) {
        EXPECT_EQ(e.which(), AudioRecorder::RecorderError::Case::noInputDevice);
        EXPECT_STREQ(e.what(), "No microphone input is available.");
    }
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.hasEngine());
    EXPECT_TRUE(world.engines.empty());
}

TEST_F(AudioRecorderTest, RefusedEngineStartIsReportedAndDiscarded) {
    // Counts how many of the next engine starts are refused. An input does exist here, so the
    // failure is the engine's own error type and not the recorder's noInputDevice.
    world.refuseStarts = 1;
    EXPECT_THROW(start(), sorvane::platform::CaptureEngineError);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(world.engines.empty());
}

TEST_F(AudioRecorderTest, TapConvertsMeasuresAndKeepsThePeak) {
    start();
    for (int i = 0; i < 20; ++i)
        world.engine()->feedSine(0.25, 2048);
    // 20 buffers of 2,048 frames at 48 kHz are 13,653 frames at 16 kHz, less what the resampler's filter
    // still holds.
    const double outFrames = double(pcm.size()) / 2;
    // Each frame is one 2-byte sample. The bounds are lopsided because output can hardly run ahead
    // of input, while up to 1,000 frames may still be held back as long as the recording runs.
    EXPECT_LE(outFrames, 20 * 2048 / 3.0 + 64);
    EXPECT_GE(outFrames, 20 * 2048 / 3.0 - 1000);
    ASSERT_FALSE(levels.empty());
    // Peak of a 0.25 sine in 16-bit, allowing for the resampler's ripple.
    EXPECT_NEAR(recorder.peakSample(), 8192, 250);
    // A sine of amplitude 0.25 has an rms of 0.177, about -15 dBFS: level about 0.70.
    EXPECT_NEAR(levels.back(), (20 * std::log10(0.25 / std::sqrt(2.0)) + 50) / 50, 0.01);
    // The peak only ever grows.
    world.engine()->feedSine(0.01, 4096);
    // The quiet sine peaks near 328, so a peak taken per buffer would fall far outside the range.
    EXPECT_NEAR(recorder.peakSample(), 8192, 250);
}

TEST_F(AudioRecorderTest, EveryCapturedMomentArrivesWhenTheRecordingStops) {
    start();
    for (int i = 0; i < 10; ++i)
        world.engine()->feedSine(0.25, 2048);
    world.engine()->changeConfiguration(); // a new tap and converter half way
    for (int i = 0; i < 10; ++i)
        world.engine()->feedSine(0.25, 2048);
    // The count is taken only after the stop, which brings out what the resampler still held. The
    // tolerance is therefore 2 frames, against 1,000 for a recording still in progress.
    recorder.stopRecording();
    // All 40,960 frames at 48 kHz, converted: nothing stays behind in the resampler at either tap change.
    EXPECT_NEAR(double(pcm.size()) / 2, 20 * 2048 / 3.0, 2.0);
    // The fixture does not clear pcm between recordings, so an unchanged size means the new start
    // delivered no leftovers.
    const std::size_t stopped = pcm.size();
    start(); // the next recording starts without anything of the last one
    EXPECT_EQ(pcm.size(), stopped);
}

TEST_F(AudioRecorderTest, CallbacksAreFixedWhenTheTapIsInstalled) {
    start();
    int laterCalls = 0;
    recorder.setOnPCM([&](const sorvane::ipc::Bytes&) { ++laterCalls; });
    world.engine()->feedSine(0.5, 4096);
    EXPECT_EQ(laterCalls, 0);
    // Shows that audio did flow to the first callback, which gives the zero above its meaning.
    EXPECT_FALSE(pcm.empty());
    world.engine()->changeConfiguration(); // a new tap picks up the current callback
    world.engine()->feedSine(0.5, 4096);
    EXPECT_GT(laterCalls, 0);
}

TEST_F(AudioRecorderTest, FiveChangesContinueAndTheSixthStops) {
    start();
    for (int i = 1; i <= 5; ++i) {
        world.engine()->changeConfiguration();
        EXPECT_TRUE(recorder.isRecording()) << "change " << i;
        // Both counters agree during the first recording; they part only when another one starts.
        EXPECT_EQ(recorder.restartsThisRecording(), i);
        EXPECT_EQ(recorder.restarts(), i);
        EXPECT_TRUE(world.engine()->running);
    }
    EXPECT_EQ(log.count("configuration changed; capture continues on USB Microphone at 48000 Hz"), 5);
    EXPECT_EQ(interruptions, 0);
    // The sixth change goes over the limit of five. It is not counted as a restart, so the total
    // stays at 5, and the interruption callback runs once.
    world.engine()->changeConfiguration();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.hasEngine());
    EXPECT_EQ(interruptions, 1);
    EXPECT_EQ(recorder.restarts(), 5);
    EXPECT_TRUE(log.contains("audio input lost (too many restarts); stopping"));
    EXPECT_EQ(world.enginesMade, 1); // every continuation re-tapped the same engine
}

// Traces both counters: two changes, a stop, a new start and one more change give 1 for the
// current recording and 3 in total.
TEST_F(AudioRecorderTest, RestartCountersAcrossRecordings) {
    start();
    world.engine()->changeConfiguration();
    world.engine()->changeConfiguration();
    recorder.stopRecording();
    start();
    EXPECT_EQ(recorder.restartsThisRecording(), 0);
    world.engine()->changeConfiguration();
    EXPECT_EQ(recorder.restartsThisRecording(), 1);
    EXPECT_EQ(recorder.restarts(), 3); // never reset
}

TEST_F(AudioRecorderTest, SimulatedLostInputInterruptsWhateverTheDevices) {
    start();
    recorder.setSimulateLostInput(true);
    world.engine()->changeConfiguration();
    // The flag is used up by the change it affects. All sources are still present, so the loss
    // comes from the flag alone and is reported like a device that is gone.
    EXPECT_FALSE(recorder.simulateLostInput());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(interruptions, 1);
    EXPECT_EQ(recorder.restarts(), 0);
    EXPECT_TRUE(log.contains("audio input lost (device gone); stopping"));
}

TEST_F(AudioRecorderTest, ChangeWhileNotRecordingDoesNothing) {
    // startEngine() alone leaves isRecording() false, and the change handler then leaves the
    // running engine as it is.
    recorder.startEngine(); // an engine, but the caller has not marked the recording as running
    world.engine()->changeConfiguration();
    EXPECT_TRUE(recorder.hasEngine());
    EXPECT_TRUE(world.engine()->running);
    EXPECT_EQ(recorder.restarts(), 0);
    EXPECT_EQ(interruptions, 0);
    EXPECT_TRUE(log.lines().empty());
    recorder.stopEngine();
    recorder.stopEngine(); // harmless without an engine
    EXPECT_FALSE(recorder.hasEngine());
}

TEST_F(AudioRecorderTest, RemovedChosenDeviceFallsBackToTheDefault) {
    start("headset");
    world.removeSource("headset");
    world.engine()->changeConfiguration();
    // The same engine cannot record from a source that is gone: a new engine on the default input.
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(interruptions, 0);
    EXPECT_EQ(world.enginesMade, 2);
    EXPECT_EQ(world.engine()->device, "");
    EXPECT_EQ(recorder.deviceName(), "USB Microphone");
    // The bracketed text is the message of the noInputDevice error: the re-tap looks for the
    // chosen source and does not find it, and only then is a new engine made.
    EXPECT_TRUE(
        log.contains("configuration changed; re-tap failed (No microphone input is available.), new engine"));
    // The failed re-tap and the new engine together count as one restart.
    EXPECT_EQ(recorder.restarts(), 1);
}

TEST_F(AudioRecorderTest, RemovedChosenDeviceWithoutDefaultIsLostInput) {
    start("headset");
    world.removeSource("headset");
    world.removeSource("usb_mic"); // the default goes too
    world.engine()->changeConfiguration();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(interruptions, 1);
    // With no input left to fall back on, the change ends the recording and is not counted as a
    // restart.
    EXPECT_EQ(recorder.restarts(), 0);
    EXPECT_TRUE(log.contains("audio input lost (device gone); stopping"));
}

TEST_F(AudioRecorderTest, FailedRestartInterruptsWithoutTheLostMessage) {
    start();
    // Set after start(), otherwise the first refusal would hit the start itself. The devices are
    // still there, so this ends as a failed restart and not as a lost input.
    world.refuseStarts = 2; // the re-tap and the new engine both fail
    world.engine()->changeConfiguration();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.hasEngine());
    EXPECT_EQ(interruptions, 1);
    EXPECT_TRUE(log.contains("configuration changed; re-tap failed (Access denied), new engine"));
    EXPECT_TRUE(log.contains("configuration changed; restart failed: Access denied"));
    EXPECT_EQ(log.count("audio input lost"), 0);
}

TEST_F(AudioRecorderTest, StartWhileRecordingDoesNothing) {
    start();
    world.engine()->changeConfiguration();
    start("headset");
    EXPECT_EQ(world.enginesMade, 1);
    // A real second start would have reset this counter to 0, so the 1 shows that the running
    // recording was left alone.
    EXPECT_EQ(recorder.restartsThisRecording(), 1);
}

struct PermissionCase {
    const char* name;
    bool reachable;
    bool withMicrophone;
    bool granted;
};

// Each row gets its own world. The last one has a microphone, so its refusal can come only from
// the unreachable server.
TEST(AudioRecorderPermission, GrantedOnlyWithAServerAndAnInput) {
    const PermissionCase cases[] = {
        {"server with a microphone", true, true, true},
        {"server with monitors only", true, false, false},
        {"no server", false, true, false},
    };
    for (const auto& c : cases) {
        FakeWorld world;
        world.reachable = c.reachable;
        world.addSource(0, "out.monitor", "Monitor", 2, true);
        if (c.withMicrophone) world.addSource(1, "mic", "Mic");
        // requestPermission() is a coroutine; waitFor runs the event loop until it has finished
        // and returns its result.
        const bool granted =
            QCoro::waitFor(AudioRecorder::requestPermission(std::make_shared<FakeSystem>(world)));
        EXPECT_EQ(granted, c.granted) << c.name;
    }
}

} // namespace
