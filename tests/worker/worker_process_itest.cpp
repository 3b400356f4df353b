// The real speech worker (resources/app.bundle) driven through the worker host.

#include "app/AppFacts.h"
#include "app/Backends.h"
#include "app/speech/WorkerHost.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"
#include "support/TestArchive.h"
#include "support/WorkerProcess.h"
#include "worker/WorkerRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sorvane;
using ipc::AppMessage;
using ipc::ModelStatus;
using ipc::WorkerMessage;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

// A small pocketsphinx model in `format`: the system's acoustic model with a two-word language model.
fs::path tinyModelArchive(const std::string& format = "tar.gz") {
    const fs::path dir = scratch() / "tiny";
    fs::create_directories(dir);
    std::ofstream(dir / "tiny.dict") << "hello HH AH L OW\nworld W ER L D\n";
    std::ofstream(dir / "tiny.lm") << "\\data\\\nngram 1=4\n\n\\1-grams:\n-0.6 </s>\n-99 <s>\n-0.6 hello\n"
                                      "-0.6 world\n\n\\end\\\n";
    const fs::path out = scratch() / ("tiny-model." + format);
    if (!fs::exists(out))
        sorvane::testing::makeArchive(
            out, format,
            {{{"name", "tiny-model/en-us"}, {"source", "/usr/share/pocketsphinx/model/en-us/en-us"}},
             {{"name", "tiny-model/tiny.dict"}, {"source", (dir / "tiny.dict").string()}},
             {{"name", "tiny-model/tiny.lm"}, {"source", (dir / "tiny.lm").string()}}});
    return out;
}

} // namespace

TEST(WorkerProcess, DictationThroughTheHostWithSentencesFromPauses) {
    EnvGuard noUrl;
    WorkerRun worker(sharedHome());
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready)) << "failures: " << worker.failures.size();
    const auto statuses = worker.statuses();
    EXPECT_EQ(statuses.front().state, ModelStatus::State::loading);
    EXPECT_TRUE(fs::is_directory(sharedHome() / ".qvac" / "models" / "en-us"))
        << "the system model is brought in";

    const ipc::Bytes first = speech("the quick brown fox jumps over the lazy dog");
    const ipc::Bytes second = speech("we need five apples");
    ASSERT_FALSE(first.empty());
    worker.dictate(concat({silence(0.3), first, silence(1.0), second, silence(0.3)}));
    ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == 1; }));
    const std::string text = worker.transcript(0);
    EXPECT_GE(countWords(text, {"quick", "brown", "fox", "jumps", "lazy", "dog"}), 4) << text;
    EXPECT_THAT(text, HasSubstr("5 apples"));
    const auto final = std::get<WorkerMessage::TranscriptFinal>(worker.replies()[0].value);
    ASSERT_EQ(final.softBreaks.size(), 1u) << text;
    const auto at = static_cast<std::size_t>(final.softBreaks[0]);
    EXPECT_EQ(text.substr(at - 2, 2), ". ") << text;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text[at]))) << text;

    // A piece too short for the dictation's own cepstral mean to settle, ended by a pause, comes before
    // the next piece, which is decoded again once the mean settles.
    worker.dictate(concat({silence(0.3), speech("good morning"), silence(1.0), second, silence(0.3)}));
    ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == 2; }));
    const std::string both = worker.transcript(1);
    const auto greeting = std::min(both.find("good"), both.find("morning"));
    ASSERT_NE(greeting, std::string::npos) << both;
    EXPECT_LT(greeting, both.find("5 apples")) << both;
    EXPECT_TRUE(worker.failures.empty());
}

TEST(WorkerProcess, ATranscriptDoesNotDependOnTheDictationsBefore) {
    EnvGuard noUrl;
    WorkerRun worker(sharedHome());
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready));
    const ipc::Bytes mine = speech("please send the report to the team by friday", "rms");
    // Other people in between, one of them on a much quieter microphone.
    ipc::Bytes quietMicrophone = speech("the children are playing in the garden", "kal16");
    for (std::size_t at = 0; at + 1 < quietMicrophone.size(); at += 2) {
        const auto sample = static_cast<std::int16_t>(quietMicrophone[at] | (quietMicrophone[at + 1] << 8));
        const auto quieter = static_cast<std::uint16_t>(sample / 10);
        quietMicrophone[at] = static_cast<std::uint8_t>(quieter & 0xff);
        quietMicrophone[at + 1] = static_cast<std::uint8_t>(quieter >> 8);
    }
    const std::vector<ipc::Bytes> dictations = {
        mine, speech("turn left at the next corner and then wait for me", "slt"), quietMicrophone,
        speech("we can meet at the station at three", "awb"), mine};
    for (const auto& pcm : dictations) {
        ASSERT_FALSE(pcm.empty());
        worker.dictate(pcm);
    }
    ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == dictations.size(); }));
    EXPECT_GE(countWords(worker.transcript(0), {"send", "report", "team", "friday"}), 3)
        << worker.transcript(0);
    EXPECT_EQ(worker.transcript(4), worker.transcript(0)) << "the same audio after three other voices";
}

TEST(WorkerProcess, KeepsTheConversationRules) {
    EnvGuard noUrl;
    WorkerRun worker(sharedHome());
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready));
    const ipc::Bytes audio = speech("hello world this is a test", "rms");
    // A dictation in odd-sized frames, a stop without a start, an unknown command, an empty dictation.
    worker.dictate(audio, 777);
    worker.send(AppMessage::dictationStop);
    const std::string hello = R"({"type":"hello"})";
    worker.host.send(ipc::Framing::encode(ipc::FrameKind::json, ipc::Bytes(hello.begin(), hello.end())));
    worker.dictate({});
    ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == 3; }));
    EXPECT_GE(countWords(worker.transcript(0), {"hello", "world", "test"}), 2) << worker.transcript(0);
    const auto replies = worker.replies(); // a copy: the pointer below points into it
    const auto* error = std::get_if<WorkerMessage::Error>(&replies[1].value);
    ASSERT_NE(error, nullptr) << "a stop without a start is answered with an error, in order";
    EXPECT_EQ(error->code, "NO_DICTATION");
    EXPECT_EQ(worker.transcript(2), "");

    worker.send(AppMessage::workerShutdown);
    ASSERT_TRUE(worker.waitUntil([&] { return !worker.failures.empty(); }, 30));
    EXPECT_TRUE(std::holds_alternative<WorkerMessage::WorkerStopped>(worker.messages.back().value));
    EXPECT_EQ(worker.failures.front(), "Worker closed the IPC stream");
    EXPECT_EQ(worker.replies().size(), 3u) << "no reply without a stop";
}

TEST(WorkerProcess, AWorkerKilledMidDictationIsReported) {
    EnvGuard noUrl;
    WorkerRun worker(sharedHome());
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready));
    worker.send(AppMessage::dictationStart);
    worker.sendAudio(speech("one two three"));
    const auto pids = sorvane::testing::workerProcesses();
    ASSERT_EQ(pids.size(), 1u);
    ASSERT_EQ(::kill(pids[0], SIGKILL), 0);
    ASSERT_TRUE(worker.waitUntil([&] { return !worker.failures.empty(); }, 30));
    EXPECT_EQ(worker.failures.front(), "Worker closed the IPC stream");
}

TEST(WorkerProcess, DownloadsWithProgressPausesAndResumesWithARangeRequest) {
    sorvane::testing::LoopbackHttpServer server;
    EnvGuard url(server.serveFile(tinyModelArchive()));
    const fs::path home = scratch() / "download-home";
    WorkerRun worker(home);
    auto downloadingAt = [&](double at) {
        const auto s = worker.statuses();
        return !s.empty() && s.back().state == ModelStatus::State::downloading &&
               s.back().progress.value_or(0) >= at;
    };
    ASSERT_TRUE(worker.waitUntil([&] { return downloadingAt(0.2); }, 60));
    worker.send(AppMessage::modelsPause);
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::paused, 30));
    const double pausedAt = worker.statuses().back().progress.value_or(0);
    EXPECT_GT(pausedAt, 0.0);
    EXPECT_LT(pausedAt, 1.0);
    worker.send(AppMessage::modelsResume);
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready, 120));

    const auto ranges = server.rangeStarts("tiny-model.tar.gz");
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], 0);
    EXPECT_GT(ranges[1], 0) << "the resumed download asks only for the rest";

    // Progress rises through the download; the states run downloading → paused → downloading → loading →
    // ready.
    double last = -1;
    int reports = 0;
    std::vector<ModelStatus::State> states;
    for (const auto& s : worker.statuses()) {
        if (states.empty() || states.back() != s.state) states.push_back(s.state);
        if (s.state != ModelStatus::State::downloading) continue;
        ++reports;
        ASSERT_TRUE(s.progress.has_value());
        EXPECT_GE(*s.progress, last);
        last = *s.progress;
    }
    EXPECT_GE(reports, 20) << "at least one report per few percent";
    EXPECT_EQ(last, 1.0);
    using S = ModelStatus::State;
    EXPECT_EQ(states,
              (std::vector<S>{S::loading, S::downloading, S::paused, S::downloading, S::loading, S::ready}));
    EXPECT_TRUE(fs::is_regular_file(home / ".qvac" / "models" / "tiny-model" / "tiny.dict"));
    EXPECT_FALSE(fs::exists(home / ".qvac" / "models" / "tiny-model.archive.part"));
}

TEST(WorkerProcess, TheModelAddressIsNotOnTheWorkersCommandLine) {
    // Port 9 (discard) refuses the connection at once; the error shows the worker received the address.
    const std::string url = "http://user:secret-token@127.0.0.1:9/model.tar.gz";
    EnvGuard guard(url);
    WorkerRun worker(scratch() / "cmdline-home");
    ASSERT_TRUE(worker.waitUntil([&] { return worker.lastStateIs(ModelStatus::State::error); }, 60));
    EXPECT_THAT(worker.statuses().back().message.value_or(""), HasSubstr(url));
    const auto pids = sorvane::testing::workerProcesses();
    ASSERT_EQ(pids.size(), 1u);
    std::ifstream in("/proc/" + std::to_string(pids[0]) + "/cmdline", std::ios::binary);
    const std::string commandLine{std::istreambuf_iterator<char>(in), {}};
    EXPECT_THAT(commandLine, HasSubstr("app.bundle"));
    EXPECT_THAT(commandLine, Not(HasSubstr("secret-token")));
    EXPECT_THAT(commandLine, Not(HasSubstr("MODEL_URL")));
}

TEST(WorkerProcess, LoadsAModelFromAZipAndFromATarXz) {
    for (const std::string format : {"zip", "tar.xz"}) {
        SCOPED_TRACE(format);
        EnvGuard url("file://" + tinyModelArchive(format).string());
        const fs::path home = scratch() / ("home-" + format);
        WorkerRun worker(home);
        ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready, 120))
            << worker.statuses().back().message.value_or("");
        EXPECT_TRUE(fs::is_regular_file(home / ".qvac" / "models" / "tiny-model" / "tiny.dict"));
        // The two-word model is the one in use: it hears nothing but its own words.
        worker.dictate(concat({silence(0.3), speech("hello world"), silence(0.3)}));
        ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == 1; }));
        EXPECT_GE(countWords(worker.transcript(0), {"hello", "world"}), 1) << worker.transcript(0);
        EXPECT_TRUE(worker.failures.empty());
    }
}

TEST(WorkerProcess, UnavailableOrUnsafeModelArchivesBecomeErrorsAndTheWorkerCarriesOn) {
    const fs::path escaping = scratch() / "escape.zip";
    sorvane::testing::makeArchive(escaping, "zip",
                                  {{{"name", "model/readme.txt"}}, {{"name", "../escaped.txt"}}});
    const fs::path absolute = scratch() / "absolute.tar.xz";
    sorvane::testing::makeArchive(absolute, "tar.xz",
                                  {{{"name", (scratch() / "absolute-escaped.txt").string()}}});
    const fs::path notGzip = scratch() / "plain.tar.gz";
    std::ofstream(notGzip) << "this is not an archive";
    sorvane::testing::LoopbackHttpServer server;
    server.serveFile(tinyModelArchive());

    struct Case {
        std::string url;
        std::string messagePart;
    };
    const std::vector<Case> cases = {
        {"file://" + escaping.string(), "outside the model folder"},
        {"file://" + absolute.string(), "outside the model folder"},
        {"file://" + notGzip.string(), "not a model archive"},
        {"file://" + (scratch() / "missing.tar.gz").string(), "does not exist"},
        {server.url("nothing-here.tar.gz"), "could not be downloaded"},
        {"ftp://example.invalid/model.tar.gz", "not an http, https or file URL"},
    };
    int n = 0;
    for (const auto& c : cases) {
        EnvGuard url(c.url);
        const fs::path home = scratch() / ("bad-home-" + std::to_string(n++));
        WorkerRun worker(home);
        ASSERT_TRUE(worker.waitUntil([&] { return worker.lastStateIs(ModelStatus::State::error); }, 60))
            << c.url;
        EXPECT_THAT(worker.statuses().back().message.value_or(""), HasSubstr(c.messagePart)) << c.url;
        // Still alive: a dictation is answered, with an error since no model is ready.
        worker.dictate({});
        ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == 1; }, 30)) << c.url;
        EXPECT_EQ(std::get<WorkerMessage::Error>(worker.replies()[0].value).code, "MODEL_NOT_READY");
        EXPECT_TRUE(worker.failures.empty()) << c.url;
        // Nothing landed outside the models folder.
        EXPECT_FALSE(fs::exists(home / ".qvac" / "escaped.txt"));
        EXPECT_FALSE(fs::exists(scratch() / "absolute-escaped.txt"));
    }
}
