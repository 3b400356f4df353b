/*
 * Runs the self test on small audio files against a fake runtime, whose channel plays the worker,
 * and checks the exit status, the log, the printed results and the audio frames sent. The
 * fixture's frame handler adds up the audio of each dictation and answers each dictation.stop
 * through a replaceable reply function. Worker messages such as the ready status are fed before
 * the run begins, so each test first scripts the channel and writes its files, then calls run. A
 * run gives 0 on success and 1 on failure or timeout.
 */
#include "app/shell/SelfTest.h"
#include "app/speech/fake_worklet.h"
#include "support/TempFolder.h"

#include <QCoro/QCoroTask>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sorvane;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Writes the bytes unchanged, which makes a headerless .pcm file. An empty vector still creates
// the file, with length zero.
void writeFile(const fs::path& path, const ipc::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A minimal 16-bit PCM WAV file.
void writeWav(const fs::path& path, int rate, int channels, const std::vector<std::int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    // Copies the value in the machine's own byte order. WAV fields are little-endian, so the
    // header comes out right on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Samples of all channels are counted together, two bytes each: 16000 mono samples give 32000.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size covers everything after this field: 4 bytes for "WAVE", 8 + 16 for the fmt
    // chunk and 8 for the data header make 36, plus the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second, followed by bytes per sample frame. For 16000 Hz mono these are 32000 and
    // 2, and they have to agree with the rate and channel count above.
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

struct SelfTestFixture : ::testing::Test {
    sorvane::testing::TempFolder scratch;
    // Initialised from scratch, so it has to stay declared after it.
    const fs::path dir = scratch.path();
    fakes::FakeRuntime runtime;
    std::vector<std::string> logs;
    std::vector<std::string> printed;
    std::vector<std::size_t> audioBytesPerDictation; // what the fake worker received per dictation
    std::vector<std::size_t> audioFrameSizes;
    // Counts the dictation.start messages. It is also the number passed to reply, so "text 2"
    // belongs to the second file sent.
    int starts = 0;
    // Replies to each dictation.stop; by default a transcript naming the dictation's number.
    std::function<void(int)> reply = [this](int n) {
        runtime.channel->feedMessage({{"type", "transcript.final"}, {"text", "text " + std::to_string(n)}});
    };

    void SetUp() override {
        // Each dictation.start appends a zero that the following audio frames add to. Audio must
        // therefore come after a start, because back() needs an element.
        runtime.channel->onFrame = [this](const ipc::Frame& frame) {
            if (frame.kind == ipc::FrameKind::audio) {
                audioBytesPerDictation.back() += frame.payload.size();
                audioFrameSizes.push_back(frame.payload.size());
                // Audio payloads are raw samples, so they must not reach the message decoder
                // below.
                return;
            }
            const auto message = ipc::AppMessages::decode(frame.payload);
            if (message == ipc::AppMessage::dictationStart) {
                ++starts;
                audioBytesPerDictation.push_back(0);
            } else if (message == ipc::AppMessage::dictationStop) {
                // reply is looked up at the time of the call, so a test can replace it at any
                // point before its run.
                reply(starts);
            }
        };
    }
    void ready() { runtime.channel->feedMessage({{"type", "models.status"}, {"state", "ready"}}); }

    // Builds a new SelfTest over the shared runtime and blocks until its task ends. Log lines and
    // printed results go to separate vectors, so a test can tell diagnostics from output.
    int run(const fs::path& path, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        app::SelfTest selfTest([this] { return std::make_unique<app::WorkerHost>(runtime); }, dir / "home",
                               {[this](const std::string& l) { logs.push_back(l); },
                                [this](const std::string& p) { printed.push_back(p); }});
        return QCoro::waitFor(selfTest.run(path.string(), timeout));
    }
};

} // namespace

TEST_F(SelfTestFixture, FolderWithoutMatchingExtensionsFails) {
    std::ofstream(dir / "notes.txt") << "hello";
    // The extension match is case-sensitive: a valid WAV named .WAV does not count, and the folder
    // is reported as having no audio files.
    writeWav(dir / "clip.WAV", 16000, 1, std::vector<std::int16_t>(1600, 0));
    EXPECT_EQ(run(dir), 1);
    EXPECT_THAT(logs, ElementsAre("no audio files in " + dir.string()));
    EXPECT_EQ(runtime.last, nullptr) << "no worker is started";
}

TEST_F(SelfTestFixture, FolderModeSendsFilesByNameAndPrintsSortedJsonLines) {
    // b.wav is written first, so the order a, b in the output comes from sorting and not from
    // creation.
    writeWav(dir / "b.wav", 16000, 1, std::vector<std::int16_t>(16000, 1000)); // 1 s
    writeFile(dir / "a.pcm", ipc::Bytes(6400, 0));                             // 200 ms
    ready();
    EXPECT_EQ(run(dir), 0);
    ASSERT_EQ(printed.size(), 2u);
    const auto first = nlohmann::json::parse(printed[0]);
    EXPECT_EQ(first["file"], "a.pcm");
    EXPECT_EQ(first["audioMs"], 200);
    EXPECT_EQ(first["text"], "text 1");
    EXPECT_TRUE(first["latencyMs"].is_number_integer());
    // Key order is checked in the raw line, since a parsed object no longer shows it. The latency
    // differs from run to run, so only its type was checked above.
    EXPECT_EQ(printed[0].find("{\"audioMs\":"), 0u);
    EXPECT_LT(printed[0].find("\"file\""), printed[0].find("\"latencyMs\""));
    EXPECT_LT(printed[0].find("\"latencyMs\""), printed[0].find("\"text\""));
    const auto second = nlohmann::json::parse(printed[1]);
    EXPECT_EQ(second["file"], "b.wav");
    EXPECT_EQ(second["text"], "text 2");
    // The WAV went through the converter: about one second of 16 kHz PCM.
    ASSERT_EQ(audioBytesPerDictation.size(), 2u);
    EXPECT_EQ(audioBytesPerDictation[0], 6400u);
    // Conversion need not give exactly 32000 bytes. The tolerance of 400 bytes is 12.5 ms at 32
    // bytes per millisecond.
    EXPECT_NEAR(double(audioBytesPerDictation[1]), 32000.0, 400.0);
    // Derived from the bytes really sent, not a fixed 1000, because of that tolerance. 16 kHz with
    // two bytes a sample is 32 bytes per millisecond, so 6400 bytes above gave 200 ms.
    EXPECT_EQ(second["audioMs"], audioBytesPerDictation[1] / 32);
    ASSERT_FALSE(logs.empty());
    EXPECT_THAT(logs.back(), ::testing::MatchesRegex("ok: 2 file\\(s\\) in [0-9]+\\.[0-9]s"));
}

TEST_F(SelfTestFixture, SingleFileIsCutInto3200ByteFramesAndPrintsTheTextAlone) {
    writeFile(dir / "one.pcm", ipc::Bytes(32000, 0));
    ready();
    ready(); // a second ready must not restart the run
    EXPECT_EQ(run(dir / "one.pcm"), 0);
    EXPECT_EQ(starts, 1);
    EXPECT_THAT(printed, ElementsAre("text 1"));
    // 32000 / 3200 gives exactly ten full frames, with no short one at the end.
    EXPECT_EQ(audioFrameSizes, std::vector<std::size_t>(10, 3200));
    EXPECT_THAT(logs, ::testing::Contains("1000 ms of 16 kHz PCM"));
    EXPECT_THAT(logs, ::testing::Contains("models.status ready"));
}

TEST_F(SelfTestFixture, LastAudioFrameIsShorterAndAnEmptyFileSendsNoAudio) {
    // One byte more than a full frame, so the remainder goes out as a second frame of a single
    // byte.
    writeFile(dir / "a.pcm", ipc::Bytes(3201, 0));
    writeFile(dir / "b.pcm", ipc::Bytes());
    ready();
    EXPECT_EQ(run(dir), 0);
    EXPECT_THAT(audioFrameSizes, ElementsAre(3200u, 1u));
    // The 0 for b.pcm shows that its dictation was still started, only without audio frames.
    EXPECT_THAT(audioBytesPerDictation, ElementsAre(3201u, 0u));
}

TEST_F(SelfTestFixture, StatusLinesShowProgressAndAModelErrorFails) {
    writeFile(dir / "a.pcm", ipc::Bytes(320, 0));
    // 0.426 is logged as 43%, so the percentage is rounded; cutting it off would give 42%.
    runtime.channel->feedMessage({{"type", "models.status"}, {"state", "downloading"}, {"progress", 0.426}});
    runtime.channel->feedMessage({{"type", "models.status"}, {"state", "error"}});
    EXPECT_EQ(run(dir), 1);
    // The error status was fed without a message, and the log puts "?" in its place.
    EXPECT_THAT(logs, ElementsAre("models.status downloading 43%", "models.status error", "model error: ?"));
}

TEST_F(SelfTestFixture, WorkerErrorsEndTheRunExceptTheAudioLimitNotice) {
    writeFile(dir / "a.pcm", ipc::Bytes(320, 0));
    // Three messages answer one stop. The first two must leave the run going, otherwise the lines
    // for the later ones would be absent from the log. Only E42 ends it.
    reply = [this](int) {
        runtime.channel->feedMessage(
            {{"type", "error"}, {"code", "AUDIO_TOO_LONG"}, {"message", "too long"}});
        runtime.channel->feedMessage({{"type", "hello"}});
        runtime.channel->feedMessage({{"type", "error"}, {"code", "E42"}, {"message", "broken"}});
    };
    ready();
    EXPECT_EQ(run(dir), 1);
    EXPECT_THAT(logs, ::testing::IsSupersetOf(
                          {"warning AUDIO_TOO_LONG: too long", "ignoring hello", "error E42: broken"}));
    EXPECT_TRUE(printed.empty());
}

TEST_F(SelfTestFixture, WorkerFailureAndUnreadableFileFail) {
    writeFile(dir / "a.pcm", ipc::Bytes(320, 0));
    // The stream ends before any ready status, so the run fails without sending the file.
    runtime.channel->feed({platform::ChannelRead::Kind::ended, {}, {}});
    EXPECT_EQ(run(dir), 1);
    EXPECT_THAT(logs, ElementsAre("worker failure: Worker closed the IPC stream"));

    logs.clear();
    // The first channel has already delivered its end, so the second half needs a runtime of its
    // own. The fixture's run() is tied to the first one, hence the SelfTest built by hand.
    fakes::FakeRuntime second;
    std::ofstream(dir / "broken.wav") << "not audio at all";
    second.channel->feedMessage({{"type", "models.status"}, {"state", "ready"}});
    app::SelfTest selfTest([&] { return std::make_unique<app::WorkerHost>(second); }, dir / "home",
                           {[this](const std::string& l) { logs.push_back(l); }, [](const std::string&) {}});
    EXPECT_EQ(QCoro::waitFor(selfTest.run((dir / "broken.wav").string())), 1);
    ASSERT_FALSE(logs.empty());
    // Only the start of the message is fixed. The reason after the colon comes from the attempt to
    // read the file and is left open.
    EXPECT_THAT(logs.back(), HasSubstr("cannot read " + (dir / "broken.wav").string() + ": "));
}

TEST_F(SelfTestFixture, ARunThatNeverFinishesTimesOut) {
    writeFile(dir / "a.pcm", ipc::Bytes(320, 0));
    // No ready status was fed, so the run can only wait. The short limit replaces the default of
    // twenty seconds.
    EXPECT_EQ(run(dir, std::chrono::milliseconds(100)), 1);
    EXPECT_THAT(logs, ElementsAre("timed out"));
}
