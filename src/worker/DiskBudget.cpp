/*
 * Stops writing that would pass a size ceiling or leave the disk with too little free space, by
 * throwing DiskLimitError. admit() tests a size known in advance and counts nothing, while wrote()
 * adds up the bytes as they are written and so catches data that outgrows what was admitted. Both
 * end in the same free space check.
 */
#include "worker/DiskBudget.h"

#include <cstdio>
#include <sys/statvfs.h>

namespace sorvane::worker {

namespace {
// Free space is measured again after about each MiB written, so that small writes do not each
// query the file system.
constexpr std::uint64_t checkEvery = 1 << 20;
} // namespace

std::optional<std::uint64_t> systemFreeSpace(const std::filesystem::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    // Counts the blocks open to unprivileged users; both factors are widened first so that the
    // product is computed in 64 bits.
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}

// Divides by 1024 until the value fits, up to TB: 1023 gives "1023 bytes" and 1536 gives "1.5 KB".
std::string describeBytes(std::uint64_t bytes) {
    const char* units[] = {"bytes", "KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    if (unit == 0)
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

WriteBudget::WriteBudget(DiskLimits limits, std::filesystem::path where, std::uint64_t ceiling,
                         std::string what, std::uint64_t written)
    : limits_(std::move(limits)), where_(std::move(where)), ceiling_(ceiling), what_(std::move(what)),
      written_(written) {}

void WriteBudget::admit(std::uint64_t bytes) const {
    // Subtracting from the ceiling avoids a sum that could wrap around, and the first test keeps
    // the subtraction from wrapping. With a ceiling of 100 and 70 written, 40 more are refused
    // because 70 is above 60.
    if (bytes > ceiling_ || written_ > ceiling_ - bytes)
        throw DiskLimitError(DiskLimitError::Kind::tooLarge, what_ + " would take more than " +
                                                                 describeBytes(ceiling_) +
                                                                 ", more than a speech model may take");
    checkFreeSpace(bytes);
}

void WriteBudget::wrote(std::uint64_t n) {
    written_ += n;
    if (written_ > ceiling_)
        throw DiskLimitError(DiskLimitError::Kind::tooLarge, what_ + " grew past " + describeBytes(ceiling_) +
                                                                 ", more than a speech model may take");
    sinceCheck_ += n;
    if (sinceCheck_ >= checkEvery) {
        sinceCheck_ = 0;
        // These bytes are already written, so no further room is asked for; only the reserve must
        // still be free.
        checkFreeSpace(0);
    }
}

void WriteBudget::checkFreeSpace(std::uint64_t needed) const {
    // A disk whose space cannot be measured is not refused: the writes themselves still fail when full.
    const auto available = limits_.freeSpace ? limits_.freeSpace(where_) : std::nullopt;
    if (!available) return;
    if (*available >= limits_.keepFreeBytes && *available - limits_.keepFreeBytes >= needed) return;
    std::string message = "the disk has only " + describeBytes(*available) + " free";
    if (needed > 0) message += "; " + what_ + " needs " + describeBytes(needed);
    message += " and " + describeBytes(limits_.keepFreeBytes) + " must stay free";
    throw DiskLimitError(DiskLimitError::Kind::diskFull, message);
}

} // namespace sorvane::worker
