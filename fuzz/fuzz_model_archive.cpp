// Feeds arbitrary bytes to the model archive unpacker as a downloaded archive. It must never crash or
// hang, must fail only with its own errors, and must leave nothing but regular files and folders, all
// inside the staging folder, which is gone after any failure.
#include "worker/ModelArchive.h"

#include <cstdlib>
#include <unistd.h>

using namespace sorvane::worker;
namespace fs = std::filesystem;

namespace {

// A folder of its own per process, on memory when the system has /dev/shm.
fs::path workFolder() {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("sorvane-fuzz-archive-" + std::to_string(::getpid()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

void checkOnlyFilesAndFolders(const fs::path& staging) {
    for (const auto& entry : fs::recursive_directory_iterator(staging)) {
        const auto type = entry.symlink_status().type();
        if (type != fs::file_type::regular && type != fs::file_type::directory) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = workFolder();
    const fs::path staging = dir / "staging";
    DiskLimits limits;
    limits.maxModelBytes = 32 << 20;
    limits.maxEntries = 2000;
    limits.keepFreeBytes = 0;
    bool unpacked = false;
    try {
        ModelArchive::unpack(std::span(data, size), staging, limits);
        unpacked = true;
    } catch (const ArchiveError&) {
    } catch (const DiskLimitError&) {
    }
    // Nothing beside the staging folder, and the staging folder only after a success.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path() != staging) std::abort();
    if (fs::exists(fs::symlink_status(staging)) != unpacked) std::abort();
    if (unpacked) checkOnlyFilesAndFolders(staging);
    std::error_code ec;
    fs::remove_all(staging, ec);
    return 0;
}
