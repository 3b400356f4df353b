#pragma once
// The bounds that keep a model download or its unpacking from filling the disk: a ceiling for the
// archive, one for the unpacked model and its number of entries, and free space that must remain on the
// disk, measured before writing and again while writing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace sorvane::worker {

// Bytes still available to this user on the disk holding `path`; none when it cannot be measured.
std::optional<std::uint64_t> systemFreeSpace(const std::filesystem::path& path);

// "512 KB", "3.4 MB", "4.0 GB": a byte count for messages.
std::string describeBytes(std::uint64_t bytes);

struct DiskLimits {
    // The product's own model is about 300 MB; the largest speech models published are near 3 GB.
    std::uint64_t maxArchiveBytes = std::uint64_t(4) << 30;
    std::uint64_t maxModelBytes = std::uint64_t(4) << 30;
    std::uint64_t maxEntries = 100000;
    // What a download or an unpacking leaves free, so the rest of the system can still write.
    std::uint64_t keepFreeBytes = std::uint64_t(512) << 20;
    std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeSpace = systemFreeSpace;
};

class DiskLimitError : public std::runtime_error {
public:
    enum class Kind { tooLarge, diskFull };
    DiskLimitError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Counts the bytes written to one place against a ceiling and watches the free space of its disk.
class WriteBudget {
public:
    // `what` names the thing being written in messages ("the model archive"); `written` is what an
    // earlier, interrupted attempt already wrote.
    WriteBudget(DiskLimits limits, std::filesystem::path where, std::uint64_t ceiling, std::string what,
                std::uint64_t written = 0);

    // Before writing `bytes` more: throws DiskLimitError when they would pass the ceiling or leave less
    // than the free space to keep.
    void admit(std::uint64_t bytes) const;
    // After writing n bytes: throws DiskLimitError when the total passed the ceiling or, measured once per
    // mebibyte written, the free space fell below what must stay free.
    void wrote(std::uint64_t n);

    std::uint64_t written() const { return written_; }

private:
    void checkFreeSpace(std::uint64_t needed) const;

    DiskLimits limits_;
    std::filesystem::path where_;
    std::uint64_t ceiling_;
    std::string what_;
    std::uint64_t written_;
    std::uint64_t sinceCheck_ = 0;
};

} // namespace sorvane::worker
