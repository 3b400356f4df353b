// What a downloaded update costs before it can be installed: the Ed25519 check of the whole package and
// its unpacking into a staging folder, for a package the size of the application (a 24 MB program that
// compresses to about a third, plus its data).

#include "core/update/ReleasePackage.h"
#include "core/update/ReleaseSignature.h"
#include "support/ReleaseFixture.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

using namespace sorvane;

namespace {

// Bytes that compress about as well as a program: words drawn from a vocabulary of 4096.
std::string programLike(std::size_t n) {
    std::mt19937 random(3);
    std::vector<std::uint32_t> vocabulary(4096);
    for (auto& word : vocabulary)
        word = random();
    std::string out;
    out.reserve(n + 4);
    while (out.size() < n) {
        const auto word = vocabulary[random() % vocabulary.size()];
        out.append(reinterpret_cast<const char*>(&word), 4);
    }
    out.resize(n);
    return out;
}

struct Package {
    testing::TempFolder scratch;
    std::filesystem::path file = scratch / "package.tar.gz";
    core::ReleaseSignature::KeyPair keys = core::ReleaseSignature::generateKeyPair();
    std::string signature;
    Package() {
        auto entries =
            testing::packageEntries("0.2.0", programLike(24 << 20), testing::manifestJson("0.2.0"));
        entries.push_back({"./resources/app.bundle", programLike(4 << 20), 0755});
        testing::writeTarGz(file, entries);
        signature = core::ReleaseSignature::signFile(file, keys.secretKey);
    }
};

void BM_VerifyPackage(benchmark::State& state) {
    Package package;
    for (auto _ : state) {
        const auto verdict =
            core::ReleaseSignature::verifyFile(package.file, package.signature, package.keys.publicKey);
        benchmark::DoNotOptimize(verdict);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(package.file)));
    state.counters["package_MB"] = double(std::filesystem::file_size(package.file)) / (1 << 20);
}
BENCHMARK(BM_VerifyPackage)->Unit(benchmark::kMillisecond);

void BM_UnpackPackage(benchmark::State& state) {
    Package package;
    const auto destination = package.scratch / "unpacked";
    for (auto _ : state) {
        core::ReleasePackage::unpack(package.file, destination);
        state.PauseTiming();
        std::filesystem::remove_all(destination);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (28 << 20));
}
BENCHMARK(BM_UnpackPackage)->Unit(benchmark::kMillisecond);

} // namespace
