#pragma once
// The file mechanics shared by every store of the user's data: private folders (0700) and files
// (0600); reading that never blocks and reads only regular files; atomic replacement that survives a
// crash or a power loss; cleaning up after a save that was interrupted; and setting a damaged file
// aside without ever overwriting an earlier copy. Symbolic links to the files are followed, so users
// can keep them elsewhere (a synced folder).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace sorvane::core::DataFiles {

inline constexpr unsigned folderMode = 0700;
inline constexpr unsigned fileMode = 0600;

// The error of a path that names something other than a regular file (a folder, a FIFO, a device).
std::error_code notRegularFile();

// Creates the folder and every missing folder above it, each 0700; existing folders are left as they
// are. Throws std::filesystem::filesystem_error.
void createFolders(const std::filesystem::path& folder);

// The whole file. Opening never blocks, and only a regular file is read (anything else fails with
// notRegularFile()); a file larger than maxBytes fails with EFBIG before anything is read. Throws
// std::filesystem::filesystem_error; its code is ENOENT when nothing is there.
std::string read(const std::filesystem::path& file, std::optional<std::uintmax_t> maxBytes = std::nullopt);

// A file read piece by piece, so a large one is never held whole; opened and checked as read() does.
class Reader {
public:
    // Throws std::filesystem::filesystem_error as read() does.
    explicit Reader(const std::filesystem::path& file, std::optional<std::uintmax_t> maxBytes = std::nullopt);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The file's size when it was opened.
    std::uintmax_t size() const { return size_; }
    // The next piece (valid until the next call); empty at the end. Throws
    // std::filesystem::filesystem_error (EFBIG when the file grew past maxBytes).
    std::string_view next();

private:
    std::filesystem::path file_;
    std::optional<std::uintmax_t> maxBytes_;
    int fd_ = -1;
    std::uintmax_t size_ = 0;
    std::uintmax_t total_ = 0;
    std::string buffer_;
};

// The file that writing to the path replaces: the path itself, or the end of its chain of symbolic
// links (a relative link counts from the link's folder), which need not exist. Throws
// std::filesystem::filesystem_error for a chain that loops.
std::filesystem::path resolvedTarget(const std::filesystem::path& file);

// Replaces the file with contents: a temporary file (0600) beside the target is written and flushed
// to disk, renamed over the target, and the folder is flushed too. Missing folders are created (0700).
// A symbolic link stays and its target is replaced. Throws std::filesystem::filesystem_error; the
// previous file is then untouched.
void writeAtomically(const std::filesystem::path& file, std::string_view contents);

// Appends contents to the end of the file and flushes it to disk, creating the file (0600, and missing
// folders 0700) when there is none; a file that is empty gets firstLine before the contents. Only a
// regular file is written, and opening never blocks. On failure the file is cut back to the length it
// had, so an interrupted append never leaves half of one behind while the program runs. Throws
// std::filesystem::filesystem_error.
void append(const std::filesystem::path& file, std::string_view contents, std::string_view firstLine = {});

// Replaces a file of this user's in a folder others may write to (a shared, sticky /tmp), never acting
// on something planted there: a symbolic link, anything but a regular file, or a file another user owns
// is refused (ELOOP, notRegularFile(), EPERM) and left as it is. Otherwise as writeAtomically, without
// following links: the new file is 0600. Throws std::filesystem::filesystem_error.
void writeOwnFile(const std::filesystem::path& file, std::string_view contents);

// Throws std::filesystem::filesystem_error unless the path is a regular file (not a link) that belongs to
// this user; its code is ENOENT when nothing is there.
void checkOwnFile(const std::filesystem::path& file);

// Removes the temporary files that interrupted writes of this file left beside its target.
void removeStaleTemporaries(const std::filesystem::path& file);

// The name a damaged file is kept under: its own name, ".corrupt-" and the Unix time in whole seconds.
std::filesystem::path corruptName(const std::filesystem::path& file, long long unixSeconds);
// Moves the file (the target of a symbolic link) to corruptName with the current time, or, when that
// name is taken, to the same name followed by "-2", "-3", …; never replaces an existing file. Gives
// the name the file is kept under, or none when it could not be moved.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file);

} // namespace sorvane::core::DataFiles
