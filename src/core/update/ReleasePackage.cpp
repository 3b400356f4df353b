/*
 * Reads and writes the manifest that identifies a build, and unpacks a package archive into a new
 * folder. Unpacking streams the entries one by one: each is counted, its name reduced to a path
 * below the destination, and its data written block by block. A shared budget is asked before each
 * block is written, so a limit stops the work before the bytes land. Failures travel as exceptions
 * to the outermost function, which deletes the partly filled folder and passes the error on.
 */
#include "core/update/ReleasePackage.h"

#include "core/base/DataFiles.h"
#include "core/update/Version.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace sorvane::core {

namespace fs = std::filesystem;

std::optional<ReleaseManifest> ReleaseManifest::decode(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    ReleaseManifest m;
    // Each key is paired with the member it fills, so a new required string needs just one more
    // pair here and one in encode. Unknown keys are ignored.
    for (auto [key, field] : {std::pair{"version", &m.version}, std::pair{"build", &m.build},
                              std::pair{"edition", &m.edition}, std::pair{"architecture", &m.architecture}}) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        *field = it->get<std::string>();
    }
    if (!Version::parse(m.version)) return std::nullopt;
    return m;
}

std::optional<ReleaseManifest> ReleaseManifest::load(const fs::path& appFolder) {
    std::string contents;
    try {
        // Just filesystem_error becomes none; an exception of another type would reach the caller.
        contents = DataFiles::read(appFolder / fileName);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which must be tested
    // before decoding.
    const auto json = nlohmann::json::parse(contents, nullptr, false);
    return json.is_discarded() ? std::nullopt : decode(json);
}

nlohmann::json ReleaseManifest::encode() const {
    return {{"version", version}, {"build", build}, {"edition", edition}, {"architecture", architecture}};
}

namespace {

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// The entry's name as a path below the destination, or empty when it is absolute, climbs with ".." or
// names only the top folder.
fs::path relativeName(const char* name) {
    // "./a//b/" becomes a/b. "a/../b" gives an empty path although it would stay inside, because
    // one ".." is enough to refuse the name.
    if (!name || !*name || name[0] == '/') return {};
    fs::path out;
    for (const auto& part : fs::path(name)) {
        const std::string p = part.string();
        if (p.empty() || p == ".") continue;
        if (p == "..") return {};
        out /= part;
    }
    return out;
}

// "." or "./": the package's folder itself.
bool isTopFolder(const char* name) {
    const std::string_view n = name ? name : "";
    return n == "." || n == "./";
}

std::optional<std::uint64_t> systemFreeSpace(const fs::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize; widening first
    // keeps the product in 64 bits.
    return std::uint64_t(info.f_bavail) * info.f_frsize;
}

// Counts what unpacking writes against the limits.
class Budget {
public:
    // The limits are held by reference and must outlive the budget. Checking here makes a full
    // disk fail before the first entry is written.
    Budget(const ReleasePackage::UnpackLimits& limits, fs::path destination)
        : limits_(limits), destination_(std::move(destination)) {
        checkFreeSpace();
    }

    void entry() {
        // Exactly maxEntries entries pass: with 100000 allowed, the 100001st throws. Folders count
        // too, the top folder included.
        if (++entries_ > limits_.maxEntries)
            throw PackageError("the package holds more than " + std::to_string(limits_.maxEntries) +
                               " entries");
    }
    // Before writing a file's bytes up to `end` (its size so far: `had`).
    void admit(std::uint64_t had, std::uint64_t end) {
        // Growth alone is charged: a file at 4096 bytes whose next block ends at 10240 adds 6144.
        if (end <= had) return;
        const std::uint64_t more = end - had;
        if (written_ + more > limits_.maxBytes)
            throw PackageError("the package unpacks to more than " + std::to_string(limits_.maxBytes >> 20) +
                               " MB");
        written_ += more;
        sinceCheck_ += more;
        // The counter restarts at zero instead of keeping the excess, so one 3 MiB block causes
        // one check, not three. The check runs before that block is written.
        if (sinceCheck_ >= (1u << 20)) {
            sinceCheck_ = 0;
            checkFreeSpace();
        }
    }

private:
    void checkFreeSpace() const {
        const auto free = limits_.freeSpace ? limits_.freeSpace(destination_) : systemFreeSpace(destination_);
        // Free space that cannot be measured does not stop the unpacking; the byte and entry
        // limits still hold.
        if (free && *free < limits_.keepFreeBytes)
            throw PackageError("the disk is too full to unpack the update");
    }

    const ReleasePackage::UnpackLimits& limits_;
    fs::path destination_;
    std::uint64_t entries_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t sinceCheck_ = 0;
};

void writeFile(archive* in, const fs::path& target, bool executable, Budget& budget) {
    // O_EXCL makes a second file entry with the same name fail instead of overwriting the first.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          executable ? 0755 : 0644);
    if (fd < 0) throw PackageError("cannot write " + target.string() + ": " + std::strerror(errno));
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t written = 0;
    int status;
    while ((status = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
        // Sparse entries leave holes: seek over them (they count as written: the file is that long).
        try {
            // The end includes any hole before the block: with nothing written yet, 4096 bytes at
            // offset 1048576 are charged as 1052672.
            budget.admit(static_cast<std::uint64_t>(written), static_cast<std::uint64_t>(offset) + size);
        } catch (const PackageError&) {
            ::close(fd);
            throw;
        }
        if (offset != written && ::lseek(fd, offset, SEEK_SET) < 0) break;
        const char* p = static_cast<const char*>(block);
        std::size_t left = size;
        // write may take fewer bytes than asked, so the rest is offered again until the block is
        // done.
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                const int error = errno;
                ::close(fd);
                throw PackageError("cannot write " + target.string() + ": " + std::strerror(error));
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        // This is the file's length so far, holes included, not the number of bytes passed to
        // write.
        written = offset + static_cast<la_int64_t>(size);
    }
    if (status != ARCHIVE_EOF) {
        ::close(fd);
        throw PackageError(std::string("the package is damaged (") + archive_error_string(in) + ")");
    }
    // close is checked as well because some file systems report a failed write only there.
    if (::ftruncate(fd, written) != 0 || ::close(fd) != 0)
        throw PackageError("cannot write " + target.string() + ": " + std::strerror(errno));
}

void unpackInto(const fs::path& archivePath, const fs::path& destination,
                const ReleasePackage::UnpackLimits& limits) {
    Budget budget(limits, destination);
    std::unique_ptr<archive, ArchiveCloser> in(archive_read_new());
    // These calls limit what libarchive will recognise: a zip or an xz-compressed archive is
    // refused.
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    if (archive_read_open_filename(in.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
        throw PackageError(std::string("the package cannot be read (") + archive_error_string(in.get()) +
                           ")");
    archive_entry* entry = nullptr;
    bool any = false;
    int status;
    while ((status = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK) {
        budget.entry();
        const char* name = archive_entry_pathname(entry);
        const auto type = archive_entry_filetype(entry);
        const fs::path relative = relativeName(name);
        if (type != AE_IFREG && type != AE_IFDIR)
            throw PackageError(std::string("the package holds a link or special file (") +
                               (name ? name : "") + ")");
        if (relative.empty()) {
            // An archive made from "." starts with "./", which has no path of its own and is
            // skipped. It does not set any, so an archive holding nothing else counts as empty.
            if (type == AE_IFDIR && isTopFolder(name)) continue;
            throw PackageError(std::string("the package holds an entry outside its folder (") +
                               (name ? name : "") + ")");
        }
        const fs::path target = destination / relative;
        std::error_code ec;
        // A file's parent folders are made here because an archive need not list them first; a
        // folder that already exists is no error.
        fs::create_directories(type == AE_IFDIR ? target : target.parent_path(), ec);
        if (ec) throw PackageError("cannot write " + target.string() + ": " + ec.message());
        // The owner's execute bit alone decides: 0750 is written as 0755, 0640 as 0644.
        if (type == AE_IFREG) writeFile(in.get(), target, archive_entry_perm(entry) & 0100, budget);
        any = true;
    }
    if (status != ARCHIVE_EOF)
        throw PackageError(std::string("the package is damaged (") + archive_error_string(in.get()) + ")");
    if (!any) throw PackageError("the package is empty");
}

} // namespace

void ReleasePackage::unpack(const fs::path& archivePath, const fs::path& destination,
                            const UnpackLimits& limits) {
    std::error_code ec;
    // Links are not followed, so a dangling link at the destination is in the way too.
    if (fs::exists(fs::symlink_status(destination, ec)))
        throw PackageError(destination.string() + " is in the way");
    // mkdir fails if the path has appeared since the check, so the clean-up below removes only a
    // folder created by this call.
    if (::mkdir(destination.c_str(), 0755) != 0)
        throw PackageError("cannot write " + destination.string() + ": " + std::strerror(errno));
    try {
        unpackInto(archivePath, destination, limits);
    } catch (...) {
        // Errors of the removal go into ec and are dropped, so the caller sees the one that
        // stopped the unpacking.
        fs::remove_all(destination, ec);
        throw;
    }
}

} // namespace sorvane::core
