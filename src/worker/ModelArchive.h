#pragma once
// Unpacks a downloaded model archive (.tar.gz, .tar.xz, .tar.bz2, .tar or .zip, told apart by content)
// into a staging folder with libarchive. Only folders and regular files are written, every one below the
// staging folder, reached without following any link; sizes are bounded by DiskLimits while writing.

#include "worker/DiskBudget.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

namespace sorvane::worker {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ModelArchive {
// Unpacks `archive` into `staging`, which is replaced when it exists and created private (0700); files
// are written 0600 and folders 0700, whatever the archive says. Throws ArchiveError for a file that is
// not a supported archive, a damaged one, or an entry that is a link, a device or other special file,
// or whose name is absolute or climbs out with "..". Throws DiskLimitError when the model would pass
// the ceilings or leave too little free space. On every failure `staging` is removed.
void unpack(const std::filesystem::path& archive, const std::filesystem::path& staging,
            const DiskLimits& limits);
// The same for an archive held in memory.
void unpack(std::span<const std::uint8_t> archive, const std::filesystem::path& staging,
            const DiskLimits& limits);
} // namespace ModelArchive

} // namespace sorvane::worker
