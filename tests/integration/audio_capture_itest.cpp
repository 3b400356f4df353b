// The recorder against the session's real PulseAudio server and its virtual microphone.
#include "app/Backends.h"
#include "app/audio/AudioRecorder.h"
#include "audio_session.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>
#include <qcoro/qcorotask.h>

using sorvane::app::AudioRecorder;
namespace t = sorvane::testing;

namespace {

// What a recording delivered. onPCM and onLevel arrive on the capture thread.
struct Capture {
    // Guards samples and levels, which the capture thread appends to while a test reads them.
    // Everything outside the callbacks goes through the locked helpers below.
    std::mutex m;
    std::vector<std::int16_t> samples;
    std::vector<float> levels;
    // Atomic instead of guarded by m, so a test can poll it in waitUntil without taking the lock.
    std::atomic<int> interruptions{0};

    std::size_t size() {
        std::lock_guard g(m);
        return samples.size();
    }
    // Returns a snapshot, so a test can walk the samples while the recording keeps appending.
    std::vector<std::int16_t> copy() {
        std::lock_guard g(m);
        return samples;
    }
    std::vector<float> levelCopy() {
        std::lock_guard g(m);
        return levels;
    }
    void clear() {
        std::lock_guard g(m);
        samples.clear();
        levels.clear();
    }
};

// The log lines live in a static because a Qt message handler is a plain function pointer and
// cannot capture the fixture. They outlast a single test, so SetUp clears them.
std::vector<std::string>& auditLog() {
    static std::vector<std::string> lines;
    return lines;
}

// Matches a whole line exactly, so a change to the recorder's wording fails the tests that look
// for it.
bool logged(const std::string& line) {
    return std::find(auditLog().begin(), auditLog().end(), line) != auditLog().end();
}

struct AudioCaptureTest : ::testing::Test {
    // Members are destroyed in reverse order, so capture goes before recorder. The callbacks write
    // into capture, which is why TearDown stops the recording first.
    AudioRecorder recorder{sorvane::app::Backends::audioSystem()};
    Capture capture;
    QtMessageHandler previous = nullptr;

    void SetUp() override {
        auditLog().clear();
        // Keeps the messages of the audio category and drops the rest; nothing is forwarded to the
        // previous handler, so other Qt output is silent during these tests.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
            if (ctx.category && std::string(ctx.category) == "com.quellix.sorvane.audio")
                auditLog().push_back(msg.toStdString());
        });
    }
    void TearDown() override {
        // Stopping comes first so that unloading modules and resetting the default source do not
        // act on a running recording.
        recorder.stopRecording();
        qInstallMessageHandler(previous);
        // Back to the session's own devices for the next test.
        for (int module : modules)
            t::pactl({"unload-module", QString::number(module)});
        t::pactl({"set-default-source", QString::fromStdString(t::micName())});
    }

    // Modules for TearDown to unload. An index may already be gone when a test unloaded it itself;
    // TearDown ignores the result of pactl for that reason.
    std::vector<int> modules;
    bool addSecondMicrophone() {
        const auto module = t::loadMicrophone("second_mic", "Second");
        if (module) modules.push_back(*module);
        return module.has_value();
    }

    // Without a uid the recording follows the default source; with one it starts on that source.
    void start(std::optional<std::string> uid = std::nullopt) {
        recorder.startRecording(
            std::move(uid),
            [this](const sorvane::ipc::Bytes& b) {
                std::lock_guard g(capture.m);
                // Joins little-endian byte pairs into samples: 0x34, 0x12 becomes 0x1234, and
                // 0xFF, 0xFF becomes -1. The bound i + 1 drops an odd last byte instead of reading
                // past the end.
                for (std::size_t i = 0; i + 1 < b.size(); i += 2)
                    capture.samples.push_back(
                        std::int16_t(std::uint16_t(b[i]) | std::uint16_t(b[i + 1]) << 8));
            },
            [this](float level) {
                std::lock_guard g(capture.m);
                capture.levels.push_back(level);
            },
            [this] { ++capture.interruptions; });
    }

    // Waits until the recording delivers audio again (after a start or a restart).
    bool flowing() {
        // Counts from the moment of the call, so audio delivered before a restart cannot satisfy
        // it. More than 1600 new samples is just over 0.1 s at 16 kHz.
        const std::size_t before = capture.size();
        return t::waitUntil([&] { return capture.size() > before + 1600; });
    }
};

// Normalised cross-correlation of b against a at offset lag (b[i] ~ a[i + lag]).
double correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, long lag) {
    // Positions outside a count as zero, so a lag that hangs over the end is penalised through bb.
    // With a = {0, 3, 4} and b = {3, 4}, lag 1 gives 25 / 25 = 1 and lag 0 gives 12 / sqrt(9 * 25)
    // = 0.8.
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const long j = long(i) + lag;
        const double x = (j >= 0 && j < long(a.size())) ? a[std::size_t(j)] : 0.0;
        ab += x * b[i];
        aa += x * x;
        bb += double(b[i]) * b[i];
    }
    // A silent window has no energy and would divide by zero; it counts as no match.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Index of the first sample whose magnitude is strictly above the threshold, or -1 if there is
// none.
long firstLoud(const std::vector<std::int16_t>& s, int threshold) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::abs(int(s[i])) > threshold) return long(i);
    return -1;
}

TEST_F(AudioCaptureTest, SpeechFromTheMicrophoneArrivesAsTheSameSpeechAt16kHz) {
    const std::string file = std::string(SORVANE_TEST_DATA) + "/speech_16k.wav";
    const auto reference = t::readMono16(file); // already 16 kHz mono: the file converted offline
    ASSERT_GT(reference.size(), 16000u);

    start();
    EXPECT_EQ(recorder.deviceName(), "Microphone");
    // Audio must be arriving before the file is played, or the start of the speech could be
    // missed.
    ASSERT_TRUE(flowing());
    ASSERT_TRUE(t::playIntoMic(file));
    QTest::qWait(500); // the stream's buffered tail
    recorder.stopRecording();
    const auto captured = capture.copy();

    // Align on the first loud sample, then search around it for the best lag (resampler delays).
    const long coarse = firstLoud(captured, 2000) - firstLoud(reference, 2000);
    // A -1 here would make coarse meaningless, so the test ends before the search uses it.
    ASSERT_GE(firstLoud(captured, 2000), 0) << "nothing loud was captured";
    double best = -1;
    long bestLag = 0;
    // Tries 801 lags, 25 ms to either side of the coarse alignment at 16 kHz.
    for (long lag = coarse - 400; lag <= coarse + 400; ++lag) {
        const double c = correlation(captured, reference, lag);
        if (c > best) best = c, bestLag = lag;
    }
    std::printf("captured speech: correlation %.4f at a lag of %ld samples\n", best, bestLag);
    EXPECT_GT(best, 0.95) << "captured speech differs from the file (lag " << bestLag << ")";
    // All of it arrived, at the same loudness.
    ASSERT_GE(long(captured.size()), bestLag + long(reference.size()));
    // Correlation ignores gain: a recording at half the amplitude would still score 1. The root of
    // the energy ratio is the amplitude ratio, 0.5 in that case, and must lie within 0.1 of 1.
    double capturedEnergy = 0, referenceEnergy = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        capturedEnergy += double(captured[std::size_t(bestLag) + i]) * captured[std::size_t(bestLag) + i];
        referenceEnergy += double(reference[i]) * reference[i];
    }
    EXPECT_NEAR(std::sqrt(capturedEnergy / referenceEnergy), 1.0, 0.1);
}

TEST_F(AudioCaptureTest, SilenceHasLevelAndPeakZero) {
    start();
    ASSERT_TRUE(flowing());
    ASSERT_TRUE(flowing());
    const auto levels = capture.levelCopy();
    // all_of is true for an empty range, so without this check a recording that reported no levels
    // would pass.
    ASSERT_FALSE(levels.empty());
    EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](float l) { return l == 0.0f; }));
    EXPECT_EQ(recorder.peakSample(), 0);
}

struct ToneCase {
    double rms; // of full scale
    double level;
};

TEST_F(AudioCaptureTest, ToneLevelsAndPeakFollowTheirLoudness) {
    // The expected level is (20 * log10(rms) + 50) / 50: 0.1 is -20 dB and gives 30 / 50 = 0.6,
    // 0.01 is -40 dB and gives 0.2, 0.5 gives about 0.88. The quiet tone follows a louder one on
    // purpose, see expectedPeak.
    const ToneCase cases[] = {{0.1, 0.6}, {0.01, 0.2}, {0.5, (20 * std::log10(0.5) + 50) / 50}};
    int expectedPeak = 0;
    start();
    ASSERT_TRUE(flowing());
    for (const auto& c : cases) {
        const std::string file = t::scratch("tone.wav");
        // A sine's peak is sqrt(2) times its rms, so even the loudest case peaks at about 0.71 of
        // full scale and does not clip.
        ASSERT_TRUE(t::writeTone(file, c.rms * std::sqrt(2.0), 1.0));
        // Removes the previous tone's levels. The recorder's own peak is not touched by this.
        capture.clear();
        ASSERT_TRUE(t::playIntoMic(file));
        auto levels = capture.levelCopy();
        // The steady middle of the tone: the median of the chunks that heard it.
        std::erase_if(levels, [](float l) { return l <= 0.05f; });
        // With at least ten chunks left, the partly filled ones at the tone's edges cannot shift
        // the median much.
        ASSERT_GE(levels.size(), 10u) << "rms " << c.rms;
        std::nth_element(levels.begin(), levels.begin() + long(levels.size() / 2), levels.end());
        EXPECT_NEAR(levels[levels.size() / 2], c.level, 0.01) << "rms " << c.rms;
        // The peak is held for the whole recording, hence the maximum: 4634 after the first tone,
        // still 4634 after the quiet one (463 alone), then 23170.
        expectedPeak = std::max(expectedPeak, int(std::lround(c.rms * std::sqrt(2.0) * 32768)));
        EXPECT_NEAR(recorder.peakSample(), expectedPeak, expectedPeak * 0.03) << "rms " << c.rms;
    }
}

TEST_F(AudioCaptureTest, DevicesArePermissionAndMicrophonesWithoutMonitors) {
    // PulseAudio offers each sink's output as a source named with the suffix .monitor; those must
    // not be listed as microphones.
    const auto inputs = sorvane::app::AudioDevices::inputs(*sorvane::app::Backends::audioSystem());
    ASSERT_FALSE(inputs.empty());
    for (const auto& d : inputs)
        EXPECT_EQ(d.uid.find(".monitor"), std::string::npos) << d.uid;
    EXPECT_EQ(sorvane::app::AudioDevices::uid("Microphone", *sorvane::app::Backends::audioSystem()), t::micName());
    EXPECT_TRUE(QCoro::waitFor(AudioRecorder::requestPermission(sorvane::app::Backends::audioSystem())));
}

TEST_F(AudioCaptureTest, RemovedChosenMicrophoneFallsBackToTheDefault) {
    const auto module = t::loadMicrophone("second_mic", "Second");
    ASSERT_TRUE(module);
    // Registered before the first check that can fail, so TearDown removes the microphone even if
    // the test ends early.
    modules.push_back(*module);
    start("second_mic");
    EXPECT_EQ(recorder.deviceName(), "Second");
    ASSERT_TRUE(flowing());

    ASSERT_TRUE(t::pactl({"unload-module", QString::number(*module)}));
    ASSERT_TRUE(t::waitUntil([&] { return recorder.restartsThisRecording() == 1; }));
    EXPECT_TRUE(recorder.isRecording());
    // A fallback is a restart, not an interruption; the callback is for recordings that end.
    EXPECT_EQ(capture.interruptions, 0);
    EXPECT_EQ(recorder.deviceName(), "Microphone");
    EXPECT_TRUE(flowing());
    const auto output = t::sourceOutput("Dictation");
    ASSERT_TRUE(output);
}

TEST_F(AudioCaptureTest, FiveConfigurationChangesContinueAndTheSixthStops) {
    ASSERT_TRUE(addSecondMicrophone());
    start(); // follows the default microphone
    ASSERT_TRUE(flowing());
    const QString second = "second_mic", first = QString::fromStdString(t::micName());
    // Every step goes to the microphone the stream is not on: after each restart the stream is on the
    // default again.
    const QString targets[6] = {second, first, first, second, second, first};
    for (int change = 1; change <= 6; ++change) {
        const QString target = targets[change - 1];
        if (change % 2) {
            // The default microphone switched (the stream follows it).
            ASSERT_TRUE(t::pactl({"set-default-source", target}));
        } else {
            // The stream moved by someone else.
            const auto output = t::sourceOutput("Dictation");
            // The stream is looked up again at each move, so no index from before a restart is
            // reused.
            ASSERT_TRUE(output);
            ASSERT_TRUE(t::pactl({"move-source-output", QString::number(*output), target}));
        }
        if (change <= 5) {
            ASSERT_TRUE(t::waitUntil([&] { return recorder.restartsThisRecording() == change; })) << change;
            QTest::qWait(300); // one change is counted once
            EXPECT_EQ(recorder.restartsThisRecording(), change);
            EXPECT_TRUE(recorder.isRecording());
            EXPECT_TRUE(flowing()) << change;
        } else {
            ASSERT_TRUE(t::waitUntil([&] { return capture.interruptions == 1; }));
            EXPECT_FALSE(recorder.isRecording());
            EXPECT_TRUE(logged("audio input lost (too many restarts); stopping"));
        }
    }
    // The sixth change ended the recording and was not counted as a restart.
    EXPECT_EQ(recorder.restarts(), 5);
}

TEST_F(AudioCaptureTest, SuspendedMicrophoneIsAConfigurationChange) {
    start();
    ASSERT_TRUE(flowing());
    ASSERT_TRUE(t::pactl({"suspend-source", QString::fromStdString(t::micName()), "1"}));
    ASSERT_TRUE(t::waitUntil([&] { return recorder.restartsThisRecording() == 1; }));
    EXPECT_TRUE(recorder.isRecording());
    ASSERT_TRUE(t::pactl({"suspend-source", QString::fromStdString(t::micName()), "0"}));
    EXPECT_TRUE(flowing());
    // Resuming the source is not a second change.
    EXPECT_EQ(recorder.restartsThisRecording(), 1);
}

TEST_F(AudioCaptureTest, SimulatedLostInputStopsAtTheNextChange) {
    ASSERT_TRUE(addSecondMicrophone());
    start();
    ASSERT_TRUE(flowing());
    // The flag does nothing to the running stream; it takes effect at the next change. The move
    // below would otherwise cause an ordinary restart.
    recorder.setSimulateLostInput(true);
    const auto output = t::sourceOutput("Dictation");
    ASSERT_TRUE(output);
    ASSERT_TRUE(t::pactl({"move-source-output", QString::number(*output), "second_mic"}));
    ASSERT_TRUE(t::waitUntil([&] { return capture.interruptions == 1; }));
    EXPECT_FALSE(recorder.isRecording());
    // The flag is used up by the stop, so a later recording is not affected.
    EXPECT_FALSE(recorder.simulateLostInput());
    EXPECT_TRUE(logged("audio input lost (device gone); stopping"));
}

// Last: takes every microphone away (and puts the session's back afterwards).
TEST_F(AudioCaptureTest, NoMicrophoneLeftInterruptsTheRecording) {
    start();
    ASSERT_TRUE(flowing());
    // Given a name instead of an index, pactl unloads every instance of the module, which includes
    // the session's own microphone.
    ASSERT_TRUE(t::pactl({"unload-module", "module-remap-source"}));
    ASSERT_TRUE(t::waitUntil([&] { return capture.interruptions == 1; }));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(logged("audio input lost (device gone); stopping"));
    EXPECT_FALSE(QCoro::waitFor(AudioRecorder::requestPermission(sorvane::app::Backends::audioSystem())));
    EXPECT_THROW(start(), AudioRecorder::RecorderError);

    // Not added to modules: this one replaces the session's microphone and has to survive
    // TearDown.
    ASSERT_TRUE(t::loadMicrophone(t::micName(), "Microphone"));
    t::pactl({"set-default-source", QString::fromStdString(t::micName())});
}

} // namespace
