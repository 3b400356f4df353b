// The speech service driving the real reference worker (resources/app.bundle) on its real model.
#include "app/Backends.h"
#include "app/speech/ASRService.h"
#include "support/AwaitTask.h"
#include "support/WorkerProcess.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sorvane;
using app::ASRError;
using app::ASRService;
using ipc::ModelStatus;
using sorvane::testing::awaitTask;
using sorvane::testing::speechPcm;
using sorvane::testing::workerProcesses;
namespace fs = std::filesystem;

namespace {

// The service is declared after the temporary folder, so it is destroyed first and the folder is
// removed once the service is gone.
class RealWorker : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path home = dir.path().toStdString();
    ASRService asr{home, sorvane::app::Backends::workerHosts()};

    void startReady() {
        asr.start();
        // The home is a new folder without a model in it, so the worker has to bring one in before
        // it is ready. That explains the limit of three minutes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return asr.isReady(); }, 180000))
            << "status " << asr.modelState().toStdString() << ": " << asr.modelMessage().toStdString();
    }
};

} // namespace

TEST_F(RealWorker, DictationEndToEnd) {
    startReady();
    EXPECT_GT(asr.modelDiskUsage(), 1'000'000) << "the model lies in the models folder";
    const auto pcm = speechPcm(home, "hello world");
    ASSERT_FALSE(pcm.empty());
    auto sink = awaitTask(asr.begin());
    // Sends the speech in pieces of at most 3200 bytes, the last one shorter: 7000 bytes would go
    // out as 3200, 3200 and 600.
    for (std::size_t at = 0; at < pcm.size(); at += 3200)
        sink(std::span(pcm.data() + at, std::min<std::size_t>(3200, pcm.size() - at)));
    const QString text = awaitTask(asr.finish());
    // Real recognition may vary in capitals and punctuation, so one word is looked for instead of
    // comparing the whole text.
    EXPECT_TRUE(text.contains("hello", Qt::CaseInsensitive)) << text.toStdString();
}

TEST_F(RealWorker, KilledDuringARecordingRestartsAndIsReadyAgain) {
    startReady();
    int lost = 0;
    asr.onRecordingLost = [&] { ++lost; };
    awaitTask(asr.begin());
    const auto pids = workerProcesses();
    // With exactly one worker running, the process killed next is certain to be the one this
    // service uses.
    ASSERT_EQ(pids.size(), 1u);
    ::kill(pids[0], SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr.restarting(); }, 10000));
    EXPECT_EQ(lost, 1);
    try {
        awaitTask(asr.finish());
        ADD_FAILURE() << "finish succeeded";
    } catch (const ASRError& e) {
        EXPECT_EQ(e.which(), ASRError::Case::workerRestarted);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr.isReady(); }, 180000));
    EXPECT_EQ(asr.restartCount(), 1);
    EXPECT_EQ(lost, 1);
    const auto after = workerProcesses();
    ASSERT_EQ(after.size(), 1u);
    // A different process id proves that a new worker answered, not the old one.
    EXPECT_NE(after[0], pids[0]);
}

TEST_F(RealWorker, RetryThenDeleteWithoutRedownload) {
    startReady();
    const auto first = workerProcesses();
    asr.retry();
    EXPECT_FALSE(asr.isReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return asr.isReady(); }, 180000));
    // Compares process ids, because being ready again would not show by itself that the worker was
    // replaced.
    EXPECT_NE(workerProcesses(), first);
    EXPECT_EQ(asr.restartCount(), 0);

    asr.deleteModel(false);
    EXPECT_EQ(asr.modelStatus(), (ModelStatus{ModelStatus::State::error, std::nullopt,
                                              "Model deleted. Download it again to dictate."}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(home / ".qvac/models"); }, 10000));
    EXPECT_EQ(asr.modelDiskUsage(), 0);
    // The models folder can vanish before the process has ended, so the exit is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workerProcesses().empty(); }, 10000))
        << "the old worker is gone";
    EXPECT_FALSE(asr.isReady());
}
