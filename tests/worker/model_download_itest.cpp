// The model provider's download bounds, against a loopback HTTP server and local files, with small
// ceilings and a stand-in for the free disk space.

#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"
#include "worker/ModelProvider.h"

#include <QTest>
#include <atomic>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

using namespace sorvane;
using ipc::ModelStatus;
using sorvane::testing::LoopbackHttpServer;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kib = 1024;

// Members are initialised in order of declaration: scratch comes first because dir and models are
// built from it.
struct ModelDownloadTest : ::testing::Test {
    const sorvane::testing::TempFolder scratch;
    const fs::path dir = scratch.path();
    fs::path models = dir / "models";
    worker::DiskLimits limits;
    // Held by pointer so that a copy of the limits still counts on the same counter, which a test
    // can reset.
    std::shared_ptr<std::atomic<int>> looks = std::make_shared<std::atomic<int>>(0);

    void SetUp() override {
        fs::create_directories(models);
        // Must be set before diskFreeFalls, which captures its value.
        limits.keepFreeBytes = 100 * kib;
        diskFreeFalls(-1);
    }

    // The disk has a terabyte free until the `after`-th look (0 = from the first), then less than must
    // stay free; -1 keeps it free.
    void diskFreeFalls(int after) {
        limits.freeSpace = [looks = looks, after, keep = limits.keepFreeBytes](const fs::path&) {
            // The count is read before it is raised. With after at 1, look 0 reports 1 << 40 bytes
            // and look 1 reports 102399, one byte under the 100 KiB to keep.
            const int n = (*looks)++;
            return std::optional<std::uint64_t>(after >= 0 && n >= after ? keep - 1 : std::uint64_t(1) << 40);
        };
    }

    // A file of random (incompressible) bytes.
    fs::path file(const std::string& name, std::size_t size) {
        std::string data(size, '\0');
        // The fixed seed gives the same bytes in each run.
        std::mt19937 random(7);
        for (char& c : data)
            c = char(random());
        // The temporary stream closes at the end of this statement, so the file is fully written
        // before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << data;
        return dir / name;
    }

    // Runs a provider on `url` until it reports ready or an error; the last status.
    ModelStatus run(const std::string& url) {
        // Declared before the provider, whose status callback refers to it, so that it outlives
        // the provider.
        std::vector<ModelStatus> statuses;
        worker::ModelProvider provider(
            {models, std::nullopt, url, dir / "no-default", limits},
            [&](const ModelStatus& s) { statuses.push_back(s); }, [](const fs::path&) {});
        provider.start();
        // Only an error status ends the wait early: these tests serve random bytes and expect a
        // failure.
        const auto finished = [&] {
            return !statuses.empty() && statuses.back().state == ModelStatus::State::error;
        };
        EXPECT_TRUE(QTest::qWaitFor(finished, 30000));
        return statuses.back();
    }

    // Looks at the top level of the models folder alone. For "model.archive.part" the extension is
    // ".part", the last suffix.
    bool partialLeft() const {
        for (const auto& entry : fs::directory_iterator(models))
            if (entry.path().extension() == ".part") return true;
        return false;
    }
};

} // namespace

TEST_F(ModelDownloadTest, EachBoundStopsTheDownloadAndRemovesWhatWasSaved) {
    struct Case {
        const char* what;
        std::size_t size;
        std::uint64_t maxArchive;
        int diskFreeFallsAfter;
        LoopbackHttpServer::FileOptions server;
        std::string messagePart;
    };
    // Each case leaves one bound to trip. The first two put 300 KiB against a 100 KiB ceiling;
    // without an announced length it can only be noticed as bytes arrive. The last two raise the
    // ceiling to 1 GiB so that disk space decides: short at the first look, or fine at the first
    // and short from the second on.
    const std::vector<Case> cases = {
        {"the announced length passes the ceiling",
         300 * kib,
         100 * kib,
         -1,
         {},
         "would take more than 100.0 KB"},
        {"no length announced, the body passes the ceiling",
         300 * kib,
         100 * kib,
         -1,
         {.sendLength = false},
         "grew past 100.0 KB"},
        {"too little free space for the announced length", 300 * kib, 1 << 30, 0, {}, "the disk has only"},
        {"the free space runs out during the download",
         3 << 20,
         1 << 30,
         1,
         {.pause = std::chrono::milliseconds(0)},
         "the disk has only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        limits.maxArchiveBytes = c.maxArchive;
        *looks = 0;
        // The cases share one fixture, so the look counter is cleared and the disk function
        // replaced each time; otherwise looks from the case before would use up the allowance.
        diskFreeFalls(c.diskFreeFallsAfter);
        LoopbackHttpServer server;
        const ModelStatus last = run(server.serveFile(file("model.tar.gz", c.size), c.server));
        EXPECT_THAT(last.message.value_or(""), HasSubstr("could not be downloaded"));
        EXPECT_THAT(last.message.value_or(""), HasSubstr(c.messagePart));
        EXPECT_FALSE(partialLeft());
        // No unpacked folder may appear under the archive's name either.
        EXPECT_FALSE(fs::exists(models / "model"));
    }
}

TEST_F(ModelDownloadTest, AResumedDownloadThatSendsMoreThanItsAnnouncedTotalIsStopped) {
    // Half of the archive is there from before; the server's partial answer claims a total smaller
    // than what it then sends.
    const fs::path archive = file("model.tar.gz", 300 * kib);
    fs::copy_file(archive, models / "model.archive.part");
    // The first 150 KiB are in place and the server claims 200 KiB in total, yet the other 150 KiB
    // would bring the file to 300 KiB.
    fs::resize_file(models / "model.archive.part", 150 * kib);
    LoopbackHttpServer server;
    const ModelStatus last = run(server.serveFile(archive, {.announcedTotal = long(200 * kib)}));
    EXPECT_THAT(last.message.value_or(""), HasSubstr("sent more than the 200.0 KB it announced"));
    // A single request starting at byte 153600 shows that the download went on from the saved half
    // and did not begin again.
    EXPECT_EQ(server.rangeStarts("model.tar.gz"), std::vector<long>{long(150 * kib)});
    EXPECT_FALSE(partialLeft());
}

TEST_F(ModelDownloadTest, ALocalArchiveIsBoundedLikeADownload) {
    const fs::path archive = file("model.tar.gz", 300 * kib);
    limits.maxArchiveBytes = 100 * kib;
    EXPECT_THAT(run("file://" + archive.string()).message.value_or(""),
                HasSubstr("would take more than 100.0 KB"));
    EXPECT_FALSE(partialLeft());

    // Lifts the ceiling well above the 300 KiB file so that the disk check is what refuses it.
    limits.maxArchiveBytes = 1 << 30;
    // With 0 the disk is short at any count, so the looks made by the first run need no reset.
    diskFreeFalls(0);
    EXPECT_THAT(run("file://" + archive.string()).message.value_or(""), HasSubstr("Free some disk space"));
    EXPECT_FALSE(partialLeft());
}
