/*
 * Checks how a speech worker is started, fed and listened to, with a fake runtime and channel in
 * place of a process. The first tests cover the start data: the environment JSON, the override
 * from SORVANE_MODEL_URL and the model file shipped with the offline edition. The rest drive a
 * host: frames queued with send must reach the channel in order, and bytes fed into the channel
 * must come back as decoded messages or failure texts. Those arrive while the Qt event loop runs,
 * so tests poll with waitUntil before they look at the results.
 */
#include "app/speech/WorkerEnvironment.h"
#include "app/speech/WorkerHost.h"
#include "app/speech/fake_worklet.h"
#include "core/about/Edition.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sorvane;
using namespace std::chrono_literals;
using sorvane::fakes::FakeRuntime;
using ::testing::ElementsAre;

namespace {

namespace fs = std::filesystem;

// Runs the event loop until pred holds or 5 s passed.
bool waitUntil(const std::function<bool()>& pred) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The condition is evaluated again after the loop, so it must not change what it tests.
    return pred();
}

ipc::Bytes jsonFrame(const std::string& text) {
    return ipc::Framing::encode(ipc::FrameKind::json, ipc::Bytes(text.begin(), text.end()));
}

// A fresh folder below one scratch folder per test program, removed when the program ends.
fs::path tempDir(const std::string& name) {
    static const sorvane::testing::TempFolder scratch;
    const fs::path dir = scratch / name;
    // The folder is removed but not created again, which leaves creating it to the code under
    // test.
    fs::remove_all(dir);
    return dir;
}

// The runtime is declared before the host, which refers to it, so it also outlives the host. The
// callbacks are set before any test calls start, so no early message or failure is missed.
struct HostFixture : ::testing::Test {
    FakeRuntime runtime;
    std::unique_ptr<app::WorkerHost> host = std::make_unique<app::WorkerHost>(runtime);
    std::vector<ipc::WorkerMessage> messages;
    std::vector<std::string> failures;

    void SetUp() override {
        host->onMessage = [this](const ipc::WorkerMessage& m) { messages.push_back(m); };
        host->onFailure = [this](const std::string& f) { failures.push_back(f); };
    }
};

} // namespace

TEST(WorkerEnvironment, ModelMembersOnlyWhenGiven) {
    struct Case {
        app::WorkerModel model;
        std::optional<fs::path> path;
        nlohmann::json expected;
    };
    // The size is a number here but "147951465" in the expected JSON, since the members are passed
    // on as text like environment variables.
    const app::WorkerModel checked{"https://m.example/ggml-base.en.bin", "ab12", 147951465, "de"};
    const std::vector<Case> cases = {
        {{}, std::nullopt, {{"HOME_DIR", "/h"}, {"LANGUAGE", "auto"}}},
        {{std::string("")}, std::nullopt, {{"HOME_DIR", "/h"}, {"LANGUAGE", "auto"}, {"MODEL_URL", ""}}},
        {{std::string("file:///m.tar.gz")},
         fs::path("/r/Model/x.gguf"),
         {{"HOME_DIR", "/h"},
          {"LANGUAGE", "auto"},
          {"MODEL_URL", "file:///m.tar.gz"},
          {"MODEL_PATH", "/r/Model/x.gguf"}}},
        {checked,
         std::nullopt,
         {{"HOME_DIR", "/h"},
          {"LANGUAGE", "de"},
          {"MODEL_URL", "https://m.example/ggml-base.en.bin"},
          {"MODEL_SHA1", "ab12"},
          {"MODEL_BYTES", "147951465"}}},
        // The checks belong to a download: without one they are not sent.
        {{std::nullopt, "ab12", 5}, std::nullopt, {{"HOME_DIR", "/h"}, {"LANGUAGE", "auto"}}},
    };
    for (const auto& c : cases) {
        const std::string env = app::workerEnvironment("/h", c.model, c.path);
        // Compared as parsed JSON, so the order of the members does not matter. The check for
        // spaces works because none of the values contains one.
        EXPECT_EQ(nlohmann::json::parse(env), c.expected) << env;
        EXPECT_EQ(env.find(' '), std::string::npos) << "compact JSON";
    }
}

TEST(WorkerEnvironment, TheEnvironmentsModelUrlReplacesTheChosenDownload) {
    const app::WorkerModel chosen{"https://m.example/ggml-base.en.bin", "ab12", 5, "fr"};
    ::unsetenv("SORVANE_MODEL_URL");
    EXPECT_EQ(app::withEnvironmentOverride(chosen), chosen);
    ::setenv("SORVANE_MODEL_URL", "file:///mine.bin", 1);
    // The checksum and the size describe the download that was replaced and would reject the new
    // file, so they are dropped. The language has nothing to do with the download and stays.
    EXPECT_EQ(app::withEnvironmentOverride(chosen),
              (app::WorkerModel{"file:///mine.bin", std::nullopt, std::nullopt, "fr"}));
    ::unsetenv("SORVANE_MODEL_URL");
}

TEST(BundledModel, OnlyInTheOfflineEditionAndOnlyWhenTheFileExists) {
    const fs::path resources = tempDir("resources");
    // The edition is right but the file is missing, so there is no bundled model. The next check
    // turns this round, with the file there and the wrong edition.
    EXPECT_EQ(app::bundledModel(core::Edition::offline, resources), std::nullopt);
    fs::create_directories(resources / "Model");
    std::ofstream(resources / "Model" / "sonitra-250m-eu-sub.gguf") << "model";
    EXPECT_EQ(app::bundledModel(core::Edition::standard, resources), std::nullopt);
    EXPECT_EQ(app::bundledModel(core::Edition::offline, resources),
              resources / "Model" / "sonitra-250m-eu-sub.gguf");
    fs::remove_all(resources);
}

TEST_F(HostFixture, StartsTheAppBundleWithTheStartContractAndCreatesTheHome) {
    // Neither the parent nor "nested" exists at this point, so start has to create both levels.
    const fs::path home = tempDir("home") / "nested";
    ::unsetenv("SORVANE_MODEL_URL");
    host->start(home);
    ASSERT_NE(runtime.last, nullptr);
    EXPECT_THAT(runtime.memoryLimits, ElementsAre(0u));
    EXPECT_FALSE(runtime.hadAssets);
    EXPECT_EQ(runtime.last->startedName, "app");
    EXPECT_EQ(runtime.last->startedType, "bundle");
    // The three arguments are what the worker reads at its start, in this order: the home folder,
    // "app" and the environment JSON.
    ASSERT_EQ(runtime.last->startedArgs.size(), 3u);
    EXPECT_EQ(runtime.last->startedArgs[0], home.string());
    EXPECT_EQ(runtime.last->startedArgs[1], "app");
    EXPECT_EQ(nlohmann::json::parse(runtime.last->startedArgs[2]),
              (nlohmann::json{{"HOME_DIR", home.string()}, {"LANGUAGE", "auto"}}));
    EXPECT_TRUE(fs::is_directory(home));
    EXPECT_EQ(fs::status(home).permissions(), fs::perms::owner_all); // 0700
    host->stop();
    fs::remove_all(home.parent_path());
}

TEST_F(HostFixture, PassesSorvaneModelUrlEvenWhenEmpty) {
    ::setenv("SORVANE_MODEL_URL", "", 1);
    // The variable was set after the fixture made the host, so it must be read during start. It
    // can be removed again right afterwards.
    host->start(tempDir("url"));
    ::unsetenv("SORVANE_MODEL_URL");
    ASSERT_EQ(runtime.last->startedArgs.size(), 3u);
    const auto env = nlohmann::json::parse(runtime.last->startedArgs[2]);
    // A variable that is set but empty is different from one that is not set: it is passed on as
    // an empty MODEL_URL, while an unset one leaves the member out.
    ASSERT_TRUE(env.contains("MODEL_URL"));
    EXPECT_EQ(env["MODEL_URL"], "");
    host->stop();
}

TEST_F(HostFixture, WritesQueuedFramesInOrder) {
    host->start(tempDir("order"));
    host->send(ipc::AppMessages::frame(ipc::AppMessage::dictationStart));
    host->send(ipc::Framing::encode(ipc::FrameKind::audio, ipc::Bytes(3200, 7)));
    host->send(ipc::AppMessages::frame(ipc::AppMessage::dictationStop));
    // Send only queues a frame and the writing happens later, so the test waits for all three
    // before it checks their order. A stop that overtook the audio would cut off the dictation.
    ASSERT_TRUE(waitUntil([&] { return runtime.channel->sentFrames().size() == 3; }));
    const auto frames = runtime.channel->sentFrames();
    EXPECT_EQ(frames[0].payload, ipc::AppMessages::encoded(ipc::AppMessage::dictationStart));
    EXPECT_EQ(frames[1].kind, ipc::FrameKind::audio);
    EXPECT_EQ(frames[1].payload.size(), 3200u);
    EXPECT_EQ(frames[2].payload, ipc::AppMessages::encoded(ipc::AppMessage::dictationStop));
    host->stop();
}

TEST(WorkerHostWriter, BacksOffWhileTheChannelIsFullAndResetsAfterProgress) {
    sorvane::fakes::FakeChannel channel;
    // 3 bytes of the first 10-byte frame, nothing twice, then the rest; the second frame refused once.
    channel.scriptWrites({3, 0, 0, 7, 0});
    std::vector<std::chrono::milliseconds> pauses;
    // Stands in for the real waiting: it records the length asked for and returns true, which
    // tells the writer to go on.
    const app::WorkerHost::Pause pause = [&](std::chrono::milliseconds d) {
        pauses.push_back(d);
        return true;
    };
    const ipc::Bytes first = ipc::Framing::encode(ipc::FrameKind::audio, ipc::Bytes(5, 1));
    // Five bytes of payload plus five bytes of frame header. The write script above relies on this
    // total.
    ASSERT_EQ(first.size(), 10u);
    EXPECT_TRUE(app::WorkerHost::writeFrame(channel, first, pause));
    // The 3 accepted bytes cause no pause. The two refusals after them cost 1 ms and 2 ms, and
    // then the remaining 7 bytes finish the frame.
    EXPECT_THAT(pauses, ElementsAre(1ms, 2ms));
    // Refused writes are not recorded. The 7 shows that the writer carried on from the fourth byte
    // and did not send the first three again.
    EXPECT_THAT(channel.writes(), ElementsAre(3, 7));

    pauses.clear();
    EXPECT_TRUE(app::WorkerHost::writeFrame(channel, first, pause));
    EXPECT_THAT(pauses, ElementsAre(1ms)); // a new frame starts with the shortest pause
}

TEST(WorkerHostWriter, PausesAreCappedAt20MsAndCancellationEndsTheFrame) {
    sorvane::fakes::FakeChannel channel;
    channel.scriptWrites({0, 0, 0, 0, 0, 0, 0, 0});
    std::vector<std::chrono::milliseconds> pauses;
    const app::WorkerHost::Pause pause = [&](std::chrono::milliseconds d) {
        pauses.push_back(d);
        return pauses.size() < 7; // cancelled during the seventh pause
    };
    EXPECT_FALSE(app::WorkerHost::writeFrame(channel, ipc::Bytes(10, 0), pause));
    // The pause doubles from 1 to 16 ms, and the next step of 32 is cut to 20. The seventh pause
    // returns false, so the writer gives up and the last scripted refusal is not used.
    EXPECT_THAT(pauses, ElementsAre(1ms, 2ms, 4ms, 8ms, 16ms, 20ms, 20ms));
    EXPECT_TRUE(channel.writes().empty());
}

TEST_F(HostFixture, UndecodableMessageIsReportedAndTheNextOneStillDelivered) {
    host->start(tempDir("undecodable"));
    // The message lacks its "text" member. It shares a chunk with a valid one, to show that a bad
    // message does not take its neighbour with it.
    ipc::Bytes chunk = jsonFrame(R"({"type":"transcript.final"})");
    const ipc::Bytes second = jsonFrame(R"({"type":"models.status","state":"ready"})");
    chunk.insert(chunk.end(), second.begin(), second.end());
    runtime.channel->feedBytes(chunk);
    // The bad message comes first, so once the good one has been delivered its failure has been
    // reported too.
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 1; }));
    EXPECT_THAT(failures, ElementsAre(R"(Undecodable worker message: missingField("text"))"));
    EXPECT_EQ(messages[0], (ipc::WorkerMessage{
                               ipc::WorkerMessage::ModelsStatus{{ipc::ModelStatus::State::ready, {}, {}}}}));
    host->stop();
}

TEST_F(HostFixture, AudioFromTheWorkerIsSkippedSilentlyAndMessagesArriveInOrder) {
    host->start(tempDir("audio"));
    ipc::Bytes chunk = jsonFrame(R"({"type":"models.status","state":"loading"})");
    const ipc::Bytes audio = ipc::Framing::encode(ipc::FrameKind::audio, ipc::Bytes{1, 2, 3});
    const ipc::Bytes last = jsonFrame(R"({"type":"transcript.final","text":"Hi. there","softBreaks":[4]})");
    chunk.insert(chunk.end(), audio.begin(), audio.end());
    // The last frame arrives split over two chunks.
    chunk.insert(chunk.end(), last.begin(), last.begin() + 7);
    // The cut after 7 bytes falls behind the five header bytes and two bytes into the JSON, so the
    // reader has to keep a partial payload until the next chunk.
    runtime.channel->feedBytes(chunk);
    runtime.channel->feedBytes(ipc::Bytes(last.begin() + 7, last.end()));
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 2; }));
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(std::holds_alternative<ipc::WorkerMessage::ModelsStatus>(messages[0].value));
    EXPECT_EQ(messages[1], (ipc::WorkerMessage{ipc::WorkerMessage::TranscriptFinal{"Hi. there", {4}}}));
    host->stop();
}

TEST_F(HostFixture, ReaderFailuresAreReportedWithTheirTexts) {
    struct Case {
        platform::ChannelRead read;
        std::string expected;
    };
    // The third case is just long enough for a frame header, and its last byte gives the kind as
    // 7, which is unknown. After that the start of the next frame cannot be trusted, so it ends
    // the reader like a failed read, unlike a message that merely cannot be decoded.
    const std::vector<Case> cases = {
        {{platform::ChannelRead::Kind::ended, {}, {}}, "Worker closed the IPC stream"},
        {{platform::ChannelRead::Kind::failed, {}, "Connection reset by peer"},
         "IPC read failed: Connection reset by peer"},
        {{platform::ChannelRead::Kind::chunk, {0, 0, 0, 0, 7}, {}}, "IPC read failed: unknownKind(7)"},
    };
    for (const auto& c : cases) {
        // Every case needs its own runtime and host, because each of these failures ends the
        // reader.
        FakeRuntime rt;
        app::WorkerHost h(rt);
        std::vector<std::string> seen;
        h.onFailure = [&](const std::string& f) { seen.push_back(f); };
        h.start(tempDir("fail"));
        rt.channel->feed(c.read);
        rt.channel->feedMessage(
            {{"type", "models.status"}, {"state", "ready"}}); // never read: the reader ended
        EXPECT_TRUE(waitUntil([&] { return !seen.empty(); })) << c.expected;
        // One more round of the event loop gives a wrong second report the chance to show up
        // before the list is compared.
        QCoreApplication::processEvents();
        EXPECT_THAT(seen, ElementsAre(c.expected));
        h.stop();
    }
}

TEST_F(HostFixture, StopTwiceTerminatesOnceAndReportsNothingAfterwards) {
    host->start(tempDir("stop"));
    host->stop();
    host->stop();
    EXPECT_EQ(runtime.last->terminations, 1);
    EXPECT_TRUE(runtime.channel->isClosed());
    // The channel ends after stop, which would otherwise be reported as a closed stream. An
    // intended stop must not look like a dead worker, or its owner would start a new one.
    runtime.channel->feed({platform::ChannelRead::Kind::ended, {}, {}});
    // Nothing is expected to happen, so the loop runs a fixed number of rounds instead of waiting
    // for a condition.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(host->outbox().push(ipc::Bytes{1})) << "no frames accepted after stop";
}

TEST_F(HostFixture, ARuntimeThatCannotStartTheWorkerIsAFailure) {
    // Has to be set before start, which is when the host asks the runtime for a worker.
    runtime.failStart = true;
    auto h = std::make_unique<app::WorkerHost>(runtime);
    std::vector<std::string> seen;
    h->onFailure = [&](const std::string& f) { seen.push_back(f); };
    h->start(tempDir("nostart"));
    // A failed start comes through onFailure like a later failure, not as an exception from start,
    // so the owner needs just one way to handle both.
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_THAT(seen, ElementsAre("Worker failed to start: no such resource"));
    // Stopping must also work for a host whose worker did not start.
    h->stop();
}
