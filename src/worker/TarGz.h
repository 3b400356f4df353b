#pragma once
// Unpacks a gzip-compressed tar archive into a folder, refusing any entry that could land outside it.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace sorvane::worker {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace TarGz {
// Extracts every directory and regular file of the archive below destination (created if needed).
// Throws ArchiveError when the file is not a gzip-compressed tar archive, is truncated or corrupt, or
// holds an entry with an absolute path, a ".." component, a link or a device; what was written so
// far stays in destination for the caller to remove.
void extract(const std::filesystem::path& archive, const std::filesystem::path& destination);

// The relative path an entry name stands for, or an empty path when the name is unsafe (absolute,
// or with a ".." component) or names nothing.
std::filesystem::path safeRelativePath(const std::string& entryName);
} // namespace TarGz

} // namespace sorvane::worker
