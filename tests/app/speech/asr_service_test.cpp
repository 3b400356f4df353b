// The speech service against a scripted stand-in worker process, for the paths the real worker
// cannot be made to take on cue: late replies, error replies, audio limits, deaths in a row.
#include "app/speech/ASRService.h"
#include "platform/process/ChildProcessRuntime.h"
#include "support/AwaitTask.h"

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

using namespace sorvane;
using app::ASRError;
using app::ASRService;
using ipc::ModelStatus;
using nlohmann::json;
using sorvane::testing::awaitTask;

namespace {

// Collects the diagnostic lines the service writes.
struct LogCapture {
    // Static because a Qt message handler is a plain function pointer and cannot carry an object.
    // The mutex is needed since Qt calls the handler on whichever thread logs.
    static inline std::mutex mutex;
    static inline QStringList lines;
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        std::lock_guard lock(mutex);
        lines << message;
    }
    LogCapture() {
        std::lock_guard lock(mutex);
        // The list outlives the object, so lines left by the previous test must go before the
        // handler is installed, or counts such as the two "Recording too long" lines would be
        // wrong.
        lines.clear();
        qInstallMessageHandler(handler);
    }
    ~LogCapture() { qInstallMessageHandler(nullptr); }
    // Returns a copy made under the lock, so the caller can compare it while other lines are still
    // being logged.
    QStringList matching(const QString& prefix) const {
        std::lock_guard lock(mutex);
        QStringList out;
        for (const auto& l : lines)
            if (l.startsWith(prefix)) out << l;
        return out;
    }
};

json send(json message) {
    return {{"send", std::move(message)}};
}
json ready() {
    return send({{"type", "models.status"}, {"state", "ready"}});
}
json transcript(const std::string& text) {
    return send({{"type", "transcript.final"}, {"text", text}, {"softBreaks", json::array()}});
}

// Member order matters here: home is read from dir, and asr is declared after runtime and dir so
// that it is destroyed before the runtime its hosts refer to and the folder its worker writes in.
// A test writes the script, starts the service, then judges it by its answers, by the worker's
// files in home and by the captured log.
class SpeechService : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::filesystem::path home = dir.path().toStdString();
    platform::ChildProcessRuntime runtime{SORVANE_SCRIPTED_RESOURCES};
    std::unique_ptr<ASRService> asr;
    LogCapture log;

    void script(const json& launches) {
        std::ofstream(home / "script.json") << json{{"launches", launches}}.dump();
    }

    // The service gets a factory, not a host: a call to it gives a new host on the shared runtime,
    // which is what lets one test go through several workers.
    void startService() {
        asr =
            std::make_unique<ASRService>(home, [this] { return std::make_shared<app::WorkerHost>(runtime); });
        asr->start();
    }

    void startReady() {
        startService();
        ASSERT_TRUE(QTest::qWaitFor([&] { return asr->isReady(); }, 10000));
    }

    // The commands the worker received, in order, without the launch lines.
    std::vector<std::string> received() {
        // The file is read afresh on every call and a missing file gives an empty list, so tests
        // can poll this. Workers started in the same home append to the same file, so after a
        // restart or a model switch the list mixes the commands of all of them.
        std::vector<std::string> out;
        std::ifstream file(home / "received.log");
        for (std::string line; std::getline(file, line);)
            if (!line.starts_with("launch ")) out.push_back(line);
        return out;
    }
    int launches() {
        int n = 0;
        std::ifstream(home / "launches") >> n;
        return n;
    }

    // Takes the task by value and moves it into the wait, which throws the task's error here.
    ASRError failureOf(QCoro::Task<QString> task) {
        try {
            awaitTask(std::move(task));
        } catch (const ASRError& e) {
            return e;
        }
        ADD_FAILURE() << "finish did not fail";
        // The function has to return something. The test is already marked as failed at this
        // point, so the value decides nothing.
        return ASRError::notReady();
    }
};

} // namespace

TEST_F(SpeechService, DictationEndToEndSendsStartAudioStopAndReturnsTheTranscript) {
    script(json::array({{{"on", {{"dictation.stop", {{transcript("Hello there")}}}}}}}));
    startReady();
    auto sink = awaitTask(asr->begin());
    const std::vector<std::uint8_t> pcm(3200, 1);
    sink(pcm);
    sink({}); // empty chunks are not sent
    sink(std::span(pcm.data(), 1364));
    EXPECT_EQ(awaitTask(asr->finish()), "Hello there");
    // No wait is needed: the worker logs a command before it acts on it, so once the transcript is
    // here the stop and everything before it are in the file.
    EXPECT_EQ(received(),
              (std::vector<std::string>{"dictation.start", "audio 3200", "audio 1364", "dictation.stop"}));
    // The finished dictation leaves nothing owed: another one starts at once.
    awaitTask(asr->begin());
    EXPECT_EQ(awaitTask(asr->finish()), "Hello there");
}

TEST_F(SpeechService, NotReadyWhileTheModelDownloadsAndNothingIsSent) {
    script(json::array(
        {{{"onStart", {send({{"type", "models.status"}, {"state", "downloading"}, {"progress", 0.25}})}}}}));
    startService();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return asr->modelStatus().state == ModelStatus::State::downloading; }, 10000));
    EXPECT_EQ(asr->modelStatus().progress, 0.25);
    try {
        awaitTask(asr->begin());
        ADD_FAILURE() << "begin succeeded";
    } catch (const ASRError& e) {
        EXPECT_EQ(e.text(), "The speech model isn't ready yet.");
    }
    // With no dictation open, finish fails at once instead of waiting for a transcript that nobody
    // asked for.
    EXPECT_EQ(failureOf(asr->finish()).which(), ASRError::Case::notReady);
    asr->pauseDownload();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return received() == std::vector<std::string>{"models.pause"}; }, 5000));
    asr->resumeDownload(); // only while paused: not sent
    // Something that should not happen cannot be waited for, so a wrongly sent command gets 200 ms
    // to show up in the log.
    QTest::qWait(200);
    EXPECT_EQ(received(), std::vector<std::string>{"models.pause"});
}

TEST_F(SpeechService, WorkerErrorReplyFailsFinishWithMessageAndCode) {
    script(json::array(
        {{{"on",
           {{"dictation.stop", {{send({{"type", "error"}, {"code", "E7"}, {"message", "Disk full"}})}}}}}}}));
    startReady();
    awaitTask(asr->begin());
    // The error takes the place of the transcript as the reply to dictation.stop, so it settles
    // the waiting finish.
    const ASRError error = failureOf(asr->finish());
    EXPECT_EQ(error.which(), ASRError::Case::worker);
    // The text shown is the worker's message followed by its code in square brackets.
    EXPECT_EQ(error.text(), "Disk full [E7]");
}

TEST_F(SpeechService, AudioTooLongIsANoticeThatSettlesNothing) {
    const json tooLong =
        send({{"type", "error"}, {"code", "AUDIO_TOO_LONG"}, {"message", "Recording too long"}});
    // The notice is sent twice, once right after ready with no dictation open and once as the
    // answer to dictation.start, so both cases are covered by one worker.
    script(json::array({{{"onStart", {ready(), tooLong}}, {"on", {{"dictation.start", {{tooLong}}}}}}}));
    startService();
    int limits = 0;
    asr->onAudioLimit = [&] { ++limits; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr->isReady(); }, 10000));
    // The first notice follows the ready message, so readiness alone does not prove that it has
    // arrived.
    QTest::qWait(100);
    EXPECT_EQ(limits, 0) << "not recording: only logged";
    awaitTask(asr->begin());
    ASSERT_TRUE(QTest::qWaitFor([&] { return limits == 1; }, 5000));
    EXPECT_EQ(awaitTask(asr->finish()), "transcript 1");
    // Both notices are logged, while the callback ran for just the one that came during a
    // recording.
    EXPECT_EQ(log.matching("Sorvane: Recording too long").size(), 2);
}

TEST_F(SpeechService, CancelledReplyIsDroppedAndTheNextBeginWaitsForIt) {
    script(json::array(
        {{{"on",
           {{"dictation.stop", {{{{"sleepMs", 600}}, transcript("cancelled")}, {transcript("kept")}}}}}}}));
    startReady();
    awaitTask(asr->begin());
    // Cancelling still sends dictation.stop, so the worker owes a transcript that belongs to
    // nobody. The script delays it by 600 ms to make sure the next begin meets that state.
    asr->cancel();
    awaitTask(asr->begin()); // waits for the cancelled dictation's reply, then opens this one
    const std::vector<std::string> expected{"dictation.start", "dictation.stop", "dictation.start"};
    // Polled because begin can return before the worker has read and logged the second
    // dictation.start.
    EXPECT_TRUE(QTest::qWaitFor([&] { return received() == expected; }, 5000));
    // The second stop uses the second action list. Getting "cancelled" here would mean the old
    // reply had been handed to the new dictation.
    EXPECT_EQ(awaitTask(asr->finish()), "kept");
}

TEST_F(SpeechService, BeginFailsBusyWhenTheOwedReplyDoesNotCome) {
    // The reply takes 4000 ms, longer than begin is willing to wait for it, so begin gives up with
    // an error that can be shown to the user.
    script(json::array({{{"on", {{"dictation.stop", {{{{"sleepMs", 4000}}, transcript("late")}}}}}}}));
    startReady();
    awaitTask(asr->begin());
    asr->cancel();
    try {
        awaitTask(asr->begin());
        ADD_FAILURE() << "begin succeeded";
    } catch (const ASRError& e) {
        EXPECT_EQ(e.text(), "Still finishing the previous dictation.");
    }
    // A begin that failed must not have opened a dictation, so no second dictation.start may
    // appear.
    EXPECT_EQ(received(), (std::vector<std::string>{"dictation.start", "dictation.stop"}));
}

TEST_F(SpeechService, TranscriptNobodyWaitsForStillUpdatesTheSoftBreaks) {
    // The transcript is sent at start, without any dictation. Of its offsets, -1 is below the
    // text, and 4294967300 is 2^32 + 4, which would turn into a valid looking 4 if it were cut to
    // 32 bits instead of dropped.
    script(json::array({{{"onStart",
                          {ready(), send({{"type", "transcript.final"},
                                          {"text", "Hi. there"},
                                          {"softBreaks", {-1, 4, 4294967300LL}}})}}}}));
    startReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asr->lastSoftBreaks().empty(); }, 5000));
    EXPECT_EQ(asr->lastSoftBreaks(), text::SoftBreaks{4}) << "offsets no text can have are dropped";
    awaitTask(asr->begin());
    EXPECT_EQ(awaitTask(asr->finish()), "transcript 1");
    // The default transcript has an empty "softBreaks" array. Each transcript replaces the earlier
    // offsets, so the 4 must not survive into this one.
    EXPECT_TRUE(asr->lastSoftBreaks().empty());
}

TEST_F(SpeechService, DeathDuringARecordingIsReportedOnceAndFailsTheNextFinish) {
    // The first worker dies 200 ms after the recording starts. The second entry is empty, so its
    // replacement behaves normally and reports ready.
    script(json::array({{{"on", {{"dictation.start", {{{{"sleepMs", 200}}, {{"exit", 1}}}}}}}}, {}}));
    startReady();
    int lost = 0;
    asr->onRecordingLost = [&] { ++lost; };
    awaitTask(asr->begin());
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr->restarting(); }, 5000));
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(asr->isReady());
    // The old worker's ready state must not linger while nothing can dictate, so the status falls
    // back to loading with zero progress and no message.
    EXPECT_EQ(asr->modelStatus(), (ModelStatus{ModelStatus::State::loading, 0.0, std::nullopt}));
    // The lost recording is reported by one finish and then forgotten. The second call finds no
    // dictation and gets the ordinary not ready error.
    EXPECT_EQ(failureOf(asr->finish()).which(), ASRError::Case::workerRestarted);
    EXPECT_EQ(failureOf(asr->finish()).which(), ASRError::Case::notReady);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr->isReady(); }, 10000));
    EXPECT_EQ(asr->restartCount(), 1);
    // Checked again after the restart, because the replacement becoming ready must not report the
    // same loss twice.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(log.matching("Sorvane: worker failed: Worker closed the IPC stream; restarting in 1.0s").size(),
              1);
}

TEST_F(SpeechService, DeathWhileAReplyIsOwedFailsTheWaitingFinish) {
    // Here the worker dies on dictation.stop, when finish is already waiting, while the test above
    // has the death come before finish is called.
    script(json::array({{{"on", {{"dictation.stop", {{{{"exit", 1}}}}}}}}, {}}));
    startReady();
    awaitTask(asr->begin());
    EXPECT_EQ(failureOf(asr->finish()).text(), "The speech engine restarted. Please try again.");
}

// A worker that stops answering (stopped with SIGSTOP after the speech) does not hold dictation for ever:
// past the deadline the waiting finish fails, the worker is replaced, and the next dictation works.
TEST_F(SpeechService, AWorkerThatStopsAnsweringIsRetiredAfterTheReplyDeadline) {
    // A stopped process keeps its end of the channel open, so no closed stream tells the service
    // about it. The reply deadline is what ends the wait.
    script(json::array({{{"on", {{"dictation.stop", {{{{"freeze", true}}}}}}}}, {}}));
    startReady();
    // The second value is multiplied by the seconds of audio sent, so longer speech gets more
    // time. It is set before begin so that it holds for this dictation, and kept small so that the
    // test stays short.
    asr->setReplyDeadline({std::chrono::milliseconds(300), 0.5});
    auto sink = awaitTask(asr->begin());
    const std::vector<std::uint8_t> second(32000, 0); // one second of audio: 300 ms + 500 ms
    sink(second);
    EXPECT_EQ(failureOf(asr->finish()).text(), "The speech engine restarted. Please try again.");
    EXPECT_EQ(log.matching("Sorvane: worker failed: no transcript within 0.8 s; restarting in 1.0s").size(), 1)
        << log.lines.join('\n').toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return asr->isReady(); }, 10000));
    EXPECT_EQ(asr->restartCount(), 1);
    // The replacement must owe nothing from the dictation that timed out, or this begin would wait
    // for a reply that cannot come.
    awaitTask(asr->begin());
    EXPECT_EQ(awaitTask(asr->finish()), "transcript 1");
}

TEST_F(SpeechService, RestartDelaysDoubleUntilReadyResetsThem) {
    const json dies = {{"onStart", {{{"exit", 1}}}}};
    // This launch gets as far as ready before it dies, which is what puts the delay back to its
    // first value.
    const json readyThenDies = {{"onStart", {ready(), {{"sleepMs", 300}}, {{"exit", 1}}}}};
    script(json::array({dies, dies, dies, readyThenDies, {}}));
    startService();
    // Both conditions are needed, since the fourth worker is ready for a moment too. The delays
    // add up to 1 + 2 + 4 + 1 = 8 seconds, well inside the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return launches() == 5 && asr->isReady(); }, 30000));
    EXPECT_EQ(log.matching("Sorvane: worker failed: "),
              (QStringList{"Sorvane: worker failed: Worker closed the IPC stream; restarting in 1.0s",
                           "Sorvane: worker failed: Worker closed the IPC stream; restarting in 2.0s",
                           "Sorvane: worker failed: Worker closed the IPC stream; restarting in 4.0s",
                           "Sorvane: worker failed: Worker closed the IPC stream; restarting in 1.0s"}));
    // Ready resets the delay but not this count, so all four deaths are in it.
    EXPECT_EQ(asr->restartCount(), 4);
    EXPECT_FALSE(asr->restarting());
}

TEST_F(SpeechService, RetryReplacesAWorkerThatIgnoresShutdown) {
    script(json::array({{{"on", {{"worker.shutdown", {json::array()}}}}}, {}}));
    startReady();
    asr->retry();
    EXPECT_EQ(asr->modelStatus().state, ModelStatus::State::loading);
    EXPECT_FALSE(asr->isReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return launches() == 2 && asr->isReady(); }, 10000));
    // A retry asked for by the user is not a failure, so it does not count as a restart.
    EXPECT_EQ(asr->restartCount(), 0);
    EXPECT_EQ(received(), std::vector<std::string>{"worker.shutdown"});
    asr->start(); // a worker exists: nothing happens
    QTest::qWait(200);
    EXPECT_EQ(launches(), 2);
}

TEST_F(SpeechService, DeleteWithoutRedownloadLeavesNoWorkerAndRemovesTheModels) {
    // The entry asks for nothing special, but the script has to be there for launches to be
    // counted.
    script(json::array({{}}));
    std::filesystem::create_directories(home / ".qvac/models/en");
    std::ofstream(home / ".qvac/models/en/model.bin") << std::string(1000, 'x');
    startReady();
    EXPECT_EQ(asr->modelDiskUsage(), 1000);
    asr->deleteModel(false);
    // The state is error and not loading, because no worker follows that could ever change it. The
    // message tells the user what to do instead.
    EXPECT_EQ(asr->modelStatus(), (ModelStatus{ModelStatus::State::error, std::nullopt,
                                               "Model deleted. Download it again to dictate."}));
    EXPECT_FALSE(asr->isReady());
    // The folder may still exist when deleteModel returns, so its removal is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists(home / ".qvac/models"); }, 5000));
    EXPECT_EQ(asr->modelDiskUsage(), 0);
    QTest::qWait(300);
    EXPECT_EQ(launches(), 1) << "no worker runs after a delete without re-download";

    // Asking for a new download also works from the deleted state, where no worker is running.
    asr->deleteModel(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return launches() == 2 && asr->isReady(); }, 10000));
}

// The model name in the status is how the tests tell which of two workers is in charge.
json readyWith(const std::string& model) {
    return send({{"type", "models.status"}, {"state", "ready"}, {"modelName", model}, {"modelEngine", "whisper"}});
}

TEST_F(SpeechService, ANewModelTakesOverOnceReadyAndTheOldOneDictatesUntilThen) {
    const json first = {{"onStart", {readyWith("Model A")}}};
    // The second worker stays at downloading for 600 ms, which gives the test time to dictate with
    // the first one.
    const json second = {{"onStart",
                          {send({{"type", "models.status"}, {"state", "downloading"}, {"progress", 0.5}}),
                           {{"sleepMs", 600}},
                           readyWith("Model B")}},
                         {"on", {{"dictation.stop", {{transcript("from B")}}}}}};
    script(json::array({first, second}));
    startReady();
    asr->useModel({"file:///models/b.bin"});
    // The switch has its own state and progress, kept apart from modelStatus, which goes on
    // describing the model in use.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr->switchState() == "downloading"; }, 10000));
    EXPECT_DOUBLE_EQ(asr->switchProgress(), 0.5);
    // The first model still takes a dictation meanwhile.
    EXPECT_TRUE(asr->isReady());
    auto sink = awaitTask(asr->begin());
    EXPECT_EQ(awaitTask(asr->finish()), "transcript 1");
    // An empty switch state means that no switch is under way any more, so the new worker has
    // taken over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr->switchState().isEmpty(); }, 10000));
    EXPECT_EQ(asr->modelStatus().model->name, "Model B");
    EXPECT_EQ(asr->model().url, "file:///models/b.bin");
    EXPECT_TRUE(asr->isReady());
    awaitTask(asr->begin());
    EXPECT_EQ(awaitTask(asr->finish()), "from B");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Both workers write to one log, so the position of worker.shutdown is not fixed and
            // the list is searched for it.
            const auto commands = received();
            return std::find(commands.begin(), commands.end(), "worker.shutdown") != commands.end();
        },
        5000))
        << "the first worker is retired";
}

TEST_F(SpeechService, ANewModelWaitsForTheOpenDictationBeforeItTakesOver) {
    script(json::array({{{"onStart", {readyWith("Model A")}},
                         {"on", {{"dictation.stop", {{{{"sleepMs", 800}}, transcript("from A")}}}}}},
                        {{"onStart", {readyWith("Model B")}}}}));
    startReady();
    auto sink = awaitTask(asr->begin());
    asr->useModel({"file:///models/b.bin"});
    // Here "ready" means that the new worker could take over but is held back by the open
    // dictation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr->switchState() == "ready"; }, 10000));
    EXPECT_EQ(asr->modelStatus().model->name, "Model A") << "not while recording";
    // The reply comes 800 ms after the stop and must still be the first worker's. Switching before
    // it arrived would lose the dictation.
    EXPECT_EQ(awaitTask(asr->finish()), "from A");
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr->modelStatus().model->name == "Model B"; }, 5000));
}

TEST_F(SpeechService, AModelThatCannotBeBroughtInLeavesTheCurrentOneAndCanBeRetried) {
    const json broken = {{"onStart", {send({{"type", "models.status"},
                                             {"state", "error"},
                                             {"message", "The download was refused"}})}}};
    script(json::array({{{"onStart", {readyWith("Model A")}}}, broken, {{"onStart", {readyWith("Model B")}}}}));
    startReady();
    asr->useModel({"https://example.invalid/b.bin"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr->switchState() == "error"; }, 10000));
    EXPECT_EQ(asr->switchMessage(), "The download was refused");
    EXPECT_EQ(asr->modelStatus().model->name, "Model A");
    EXPECT_TRUE(asr->isReady());
    awaitTask(asr->begin());
    EXPECT_EQ(awaitTask(asr->finish()), "transcript 1");
    // After a failed switch, retry tries the chosen model again. The three launches are Model A,
    // the broken worker and Model B.
    asr->retry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr->modelStatus().model->name == "Model B"; }, 10000));
    EXPECT_EQ(launches(), 3);
    // Choosing the model in use again ends nothing and starts nothing.
    asr->useModel({"https://example.invalid/b.bin"});
    QTest::qWait(200);
    EXPECT_EQ(launches(), 3);
}

TEST(SpeechServiceDiskUsage, AddsFileSizesBelowTheModelsFolder) {
    QTemporaryDir dir;
    const std::filesystem::path home = dir.path().toStdString();
    // The service is not started here, since counting bytes needs no worker, so a factory that
    // gives a null host will do.
    ASRService asr(home, [] { return std::shared_ptr<app::WorkerHost>(); });
    EXPECT_EQ(asr.modelDiskUsage(), 0) << "missing folder";
    const auto models = home / ".qvac/models";
    std::filesystem::create_directories(models / ".hidden/deeper");
    std::ofstream(models / "a.bin") << std::string(100, 'a');
    std::ofstream(models / ".hidden/deeper/b.bin") << std::string(23, 'b');
    std::ofstream(home / "outside.bin") << std::string(5000, 'c');
    std::filesystem::create_symlink(home / "outside.bin", models / "link.bin");
    // 100 + 23 bytes, so hidden and nested folders count. The link adds nothing: following it
    // would give 5123 and charge the models for a file outside their folder.
    EXPECT_EQ(asr.modelDiskUsage(), 123);
}
