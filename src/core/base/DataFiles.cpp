/*
 * Wraps POSIX file calls and reports their failures as std::filesystem::filesystem_error with the
 * errno and the path. Reading goes through Reader, which checks the descriptor it opened and then
 * hands out pieces. Replacing goes through replaceWith: temporary file, flush, rename, folder
 * flush; writeAtomically passes it the end of a link chain, writeOwnFile the path itself.
 * removeStaleTemporaries finds leftovers by the name pattern replaceWith builds, so the two must
 * change together.
 */
#include "core/base/DataFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sorvane::core::DataFiles {

namespace fs = std::filesystem;

namespace {

// notRegularFile() makes just one value of this category, so message() ignores its argument.
class FilesCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "sorvane.files"; }
    std::string message(int) const override { return "not a regular file"; }
};

[[noreturn]] void fail(const char* what, const fs::path& file, std::error_code error) {
    throw fs::filesystem_error(what, file, error);
}
// The generic category lets callers compare the code with std::errc values, as writeOwnFile does.
[[noreturn]] void fail(const char* what, const fs::path& file, int error) {
    fail(what, file, std::error_code(error, std::generic_category()));
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // Hands the descriptor to the caller and leaves -1, so the destructor does not close it a
    // second time.
    int release() { return std::exchange(fd, -1); }
};

// The name a temporary file of `target` starts with; six random characters follow (mkstemp).
std::string temporaryPrefix(const fs::path& target) {
    // For "rules.json" this gives ".rules.json.", and a temporary is then named like
    // ".rules.json.a1B2c3".
    return "." + target.filename().string() + ".";
}

// A bare name such as "a.json" has an empty parent path, which open() and opendir() would reject,
// so "." stands for it.
fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Flushes a folder's entries (a rename in it) to disk. Filesystems that cannot do this say EINVAL.
void syncFolder(const fs::path& folder, const fs::path& file) {
    Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) fail("couldn't flush the folder of", file, errno);
    if (::fsync(dir.fd) != 0 && errno != EINVAL) fail("couldn't flush the folder of", file, errno);
}

// Renames without ever replacing what is at `to`; false when `to` is taken.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
    // The kernel tests for `to` and renames in one step, so nothing can appear at `to` in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw fs::filesystem_error("couldn't move", from, to,
                                   std::error_code(errno, std::generic_category()));
    // The filesystem cannot refuse to replace in a rename: a hard link can, where there are hard links.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    struct stat taken {};
    // lstat rather than stat: a dangling link at `to` also counts as taken.
    if (::lstat(to.c_str(), &taken) == 0) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    throw fs::filesystem_error("couldn't move", from, to, std::error_code(errno, std::generic_category()));
}

} // namespace

std::error_code notRegularFile() {
    // Error codes compare their categories by address, so there has to be a single object.
    static const FilesCategory category;
    return {1, category};
}

// Works from the top down: "a/b/c" tries "a", then "a/b", then "a/b/c".
void createFolders(const fs::path& folder) {
    fs::path built;
    for (const auto& part : folder) {
        built /= part;
        // The root needs no creating, and a trailing slash yields an empty last part.
        if (part == built.root_path() || part.empty()) continue;
        if (::mkdir(built.c_str(), folderMode) == 0) continue;
        // Saved first, because the stat below may overwrite errno.
        const int error = errno;
        struct stat info {};
        // What counts is whether a folder is there, whatever mkdir said; stat follows links, so a
        // link to a folder will do.
        if (::stat(built.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        fail("couldn't create the folder", built, error == EEXIST ? ENOTDIR : error);
    }
}

Reader::Reader(const fs::path& file, std::optional<std::uintmax_t> maxBytes)
    : file_(file), maxBytes_(maxBytes), buffer_(std::size_t(1) << 16, '\0') {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; it is refused below instead.
    Descriptor fd{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (fd.fd < 0) fail("couldn't read", file, errno);
    struct stat info {};
    // Checks the open descriptor, not the path, so the answer holds for the very file that will be
    // read.
    if (::fstat(fd.fd, &info) != 0) fail("couldn't read", file, errno);
    if (S_ISDIR(info.st_mode)) fail("couldn't read", file, EISDIR);
    if (!S_ISREG(info.st_mode)) fail("couldn't read", file, notRegularFile());
    // The limit itself is allowed: with 100, a file of 100 bytes passes and one of 101 fails.
    if (maxBytes && static_cast<std::uintmax_t>(info.st_size) > *maxBytes) fail("couldn't read", file, EFBIG);
    // A regular file reads as usual from here on (no EAGAIN to spin on).
    const int flags = ::fcntl(fd.fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) fail("couldn't read", file, errno);
    size_ = static_cast<std::uintmax_t>(info.st_size);
    // Ownership moves only after the last check. Until then the local guard closes the descriptor,
    // since ~Reader does not run when the constructor throws.
    fd_ = fd.release();
}

Reader::~Reader() {
    if (fd_ >= 0) ::close(fd_);
}

std::string_view Reader::next() {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0) {
            // A signal came before any byte was read; nothing is lost by trying again.
            if (errno == EINTR) continue;
            fail("couldn't read", file_, errno);
        }
        total_ += static_cast<std::uintmax_t>(n);
        // The constructor checked only the size at opening. With a limit of 10, a file of 8 bytes
        // that has grown to 12 fails here, before the piece that crosses the limit is handed out.
        if (maxBytes_ && total_ > *maxBytes_) fail("couldn't read", file_, EFBIG); // it grew
        return {buffer_.data(), static_cast<std::size_t>(n)};
    }
}

std::string read(const fs::path& file, std::optional<std::uintmax_t> maxBytes) {
    Reader reader(file, maxBytes);
    std::string contents;
    // The size at opening is only a hint; the loop reads until the file really ends.
    contents.reserve(static_cast<std::size_t>(reader.size()));
    for (auto piece = reader.next(); !piece.empty(); piece = reader.next())
        contents.append(piece);
    return contents;
}

fs::path resolvedTarget(const fs::path& file) {
    fs::path current = file;
    // The bound ends a chain that loops, which then fails with ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        // A path that cannot be examined ends the chain too, so a dangling link gives the absent
        // file it points to.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // Some filesystems report size 0 for a link, hence the fallback of 255.
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) fail("couldn't follow the link", current, errno);
        link.resize(static_cast<std::size_t>(n));
        const fs::path next(link);
        // "/a/link" pointing to "../b" becomes "/a/../b"; the ".." is left for the kernel to
        // resolve.
        current = next.is_absolute() ? next : folderOf(current) / next;
    }
    fail("couldn't follow the link", file, ELOOP);
}

namespace {

// Writes contents to a new temporary file (0600) beside target, flushes it and renames it over target;
// errors name `file`, the path the caller was given.
void replaceWith(const fs::path& target, const fs::path& file, std::string_view contents) {
    const fs::path folder = folderOf(target);
    createFolders(folder);

    // The temporary sits in the target's own folder because rename cannot cross filesystems.
    std::string pattern = (folder / (temporaryPrefix(target) + "XXXXXX")).string();
    Descriptor fd{::mkostemp(pattern.data(), O_CLOEXEC)};
    if (fd.fd < 0) fail("couldn't create a temporary file for", file, errno);
    // mkostemp has written the real characters over the X's in pattern, so the name is known only
    // now.
    const fs::path temporary = pattern;
    // The error is passed by value, so the close and unlink here cannot change what is reported.
    const auto abandon = [&](const char* what, int error) {
        ::close(fd.release());
        ::unlink(temporary.c_str());
        fail(what, file, error);
    };
    if (::fchmod(fd.fd, fileMode) != 0) abandon("couldn't write", errno);
    std::size_t written = 0;
    // write may take fewer bytes than asked: if 4 of 10 go through, the next call starts at offset
    // 4.
    while (written < contents.size()) {
        const ssize_t n = ::write(fd.fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("couldn't write", errno);
        }
        written += static_cast<std::size_t>(n);
    }
    // Must come before the rename; otherwise a power loss could leave the target's name on
    // contents that never reached the disk.
    if (::fsync(fd.fd) != 0) abandon("couldn't write", errno);
    // close can still report a failed write, so it is checked while the old file is in place.
    if (::close(fd.release()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("couldn't write", file, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("couldn't replace", file, error);
    }
    // The rename itself survives a power loss only once the folder is flushed.
    syncFolder(folder, file);
}

} // namespace

void writeAtomically(const fs::path& file, std::string_view contents) {
    // The link's end is written, while errors name the path the caller knows.
    replaceWith(resolvedTarget(file), file, contents);
}

void append(const fs::path& file, std::string_view contents, std::string_view firstLine) {
    createFolders(folderOf(file));
    // With O_NONBLOCK, a FIFO that has no reader fails to open instead of waiting for one.
    Descriptor fd{
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, fileMode)};
    if (fd.fd < 0) fail("couldn't write", file, errno);
    struct stat info {};
    if (::fstat(fd.fd, &info) != 0) fail("couldn't write", file, errno);
    if (!S_ISREG(info.st_mode)) fail("couldn't write", file, notRegularFile());
    // Taken before the first write: it is the length to cut back to, and zero means firstLine is
    // due.
    const auto length = info.st_size;
    const auto abandon = [&](int error) {
        // The shorter length is flushed too; the caller gets the error that led here, even if the
        // cut fails.
        if (::ftruncate(fd.fd, length) == 0) ::fdatasync(fd.fd);
        fail("couldn't write", file, error);
    };
    const auto writeAll = [&](std::string_view text) {
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(fd.fd, text.data() + written, text.size() - written);
            if (n < 0) {
                if (errno == EINTR) continue;
                abandon(errno);
            }
            written += static_cast<std::size_t>(n);
        }
    };
    // Both writes share one rollback: if contents fails after firstLine went in, the file returns
    // to zero length.
    if (length == 0) writeAll(firstLine);
    writeAll(contents);
    if (::fdatasync(fd.fd) != 0) abandon(errno);
    if (length == 0) syncFolder(folderOf(file), file); // the new name itself
}

void checkOwnFile(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) fail("couldn't check", file, errno);
    // Tested before the regular-file check, which a link would also fail, so that links get their
    // own code, ELOOP.
    if (S_ISLNK(info.st_mode)) fail("refused the symbolic link", file, ELOOP);
    if (!S_ISREG(info.st_mode)) fail("refused", file, notRegularFile());
    if (info.st_uid != ::geteuid()) fail("refused a file another user owns:", file, EPERM);
}

void writeOwnFile(const fs::path& file, std::string_view contents) {
    try {
        checkOwnFile(file);
    } catch (const fs::filesystem_error& e) {
        // A missing file is fine, as it is about to be created; other refusals go on to the
        // caller.
        if (e.code() != std::errc::no_such_file_or_directory) throw;
    }
    // The rename replaces the name itself: a link planted after the check is replaced, never its target
    // (and in a sticky folder another user's entry cannot be replaced at all).
    replaceWith(file, file, contents);
}

// Best effort: failures are ignored. Call it before saving starts, since the temporary of a save
// in progress matches the pattern too.
void removeStaleTemporaries(const fs::path& file) {
    fs::path target;
    try {
        target = resolvedTarget(file);
    } catch (const fs::filesystem_error&) {
        return;
    }
    const fs::path folder = folderOf(target);
    const std::string prefix = temporaryPrefix(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // For "a.json" the prefix ".a.json." has 8 characters, so only names of 14 go further.
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
        bool random = true;
        for (const char c : name.substr(prefix.size()))
            random = random && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
        const fs::path path = folder / std::string(name);
        struct stat info {};
        // lstat keeps a link with a matching name from being taken for a regular file.
        if (random && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

fs::path corruptName(const fs::path& file, long long unixSeconds) {
    fs::path renamed = file;
    // += joins without a separator: "rules.json" and 1700000000 give
    // "rules.json.corrupt-1700000000".
    renamed += ".corrupt-" + std::to_string(unixSeconds);
    return renamed;
}

std::optional<fs::path> setAside(const fs::path& file) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    try {
        // A link stays where it is; the file it leads to is renamed within its own folder.
        const fs::path target = resolvedTarget(file);
        const fs::path first = corruptName(target, static_cast<long long>(now));
        for (int n = 1; n <= 1000; ++n) {
            fs::path name = first;
            // The first try has no suffix, the second ends in "-2", the last in "-1000".
            if (n > 1) name += "-" + std::to_string(n);
            if (renameNoReplace(target, name)) return name;
        }
    } catch (const fs::filesystem_error&) {
    }
    // Reached after an error or when all the names were taken; decodeOrSetAside then forbids
    // replacing the file.
    return std::nullopt;
}

} // namespace sorvane::core::DataFiles
