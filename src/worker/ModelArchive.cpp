/*
 * Recreates the folders and files of a tar or zip archive below a staging folder and refuses
 * links, special files and names that lead outside. The two public overloads differ only in how
 * libarchive is opened; unpackWith then clears staging, reads header after header and hands each
 * to one StagingWriter. The writer splits the name into checked components, walks them by folder
 * descriptors from a single root and charges each data block to a WriteBudget before writing it.
 * Failures travel as exceptions, and unpackWith clears staging again before passing them on.
 */
#include "worker/ModelArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sorvane::worker {

namespace fs = std::filesystem;

namespace {

// Longer names are no model's and only serve tricks.
constexpr std::size_t maxNameBytes = 4096;

struct ReaderFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderFree>;

// Owns one descriptor, with -1 for none. Declaring the moves rules out copies, and a move leaves
// -1 in its source, so two objects do not close the same descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Only the formats and compressions models are published in; libarchive's other readers stay out.
Reader newReader() {
    Reader a(archive_read_new());
    if (!a) throw ArchiveError("the archive reader cannot be created");
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_xz(a.get());
    archive_read_support_filter_bzip2(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_zip(a.get());
    return a;
}

std::string libraryError(archive* a) {
    const char* text = archive_error_string(a);
    return text && *text ? text : "unknown error";
}

// The components of an entry name, or none when the name is unsafe (absolute, with a ".." component or
// a backslash) or names nothing but the top.
std::optional<std::vector<std::string>> safeComponents(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.size() > maxNameBytes) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // The last component has no slash after it, so the end of the name stands in for one: in
    // "am/mdef" pos goes 0, 3, 8 and the loop stops past size 7.
    while (pos <= name.size()) {
        auto slash = name.find('/', pos);
        if (slash == std::string::npos) slash = name.size();
        std::string part = name.substr(pos, slash - pos);
        pos = slash + 1;
        // "./am//mdef" becomes am, mdef. "./" leaves an empty list, which differs from nullopt:
        // entry() accepts it for a folder.
        if (part.empty() || part == ".") continue;
        if (part == ".." || part.find('\\') != std::string::npos) return std::nullopt;
        parts.push_back(std::move(part));
    }
    return parts;
}

std::string errnoText(int error) {
    return std::strerror(error);
}

// A full disk or quota gets its own exception type, so a caller can tell it from a bad archive.
// errno comes in as an argument, read before the string building here can change it.
[[noreturn]] void writeFailed(const std::string& name, int error) {
    if (error == ENOSPC || error == EDQUOT)
        throw DiskLimitError(DiskLimitError::Kind::diskFull, "the disk filled up while writing " + name);
    throw ArchiveError("cannot write " + name + " (" + errnoText(error) + ")");
}

// Writes the entries below one folder, opened once; every path is resolved from that folder one
// component at a time and never through a link, so nothing can land outside it.
class StagingWriter {
public:
    StagingWriter(const fs::path& staging, const DiskLimits& limits)
        : limits_(limits), budget_(limits, staging, limits.maxModelBytes, "the unpacked model") {
        // mkdir fails on anything that already exists, so leftovers that could not be removed stop
        // the unpacking here instead of mixing with new files.
        if (::mkdir(staging.c_str(), 0700) != 0)
            throw ArchiveError("cannot create " + staging.string() + " (" + errnoText(errno) + ")");
        root_ = Fd(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (root_.get() < 0)
            throw ArchiveError("cannot open " + staging.string() + " (" + errnoText(errno) + ")");
    }

    void entry(archive* reader, archive_entry* entry) {
        const char* rawName = archive_entry_pathname(entry);
        const std::string name = rawName ? rawName : "";
        if (++entries_ > limits_.maxEntries)
            throw DiskLimitError(DiskLimitError::Kind::tooLarge,
                                 "the archive holds more than " + std::to_string(limits_.maxEntries) +
                                     " entries, more than a speech model has");
        const auto type = archive_entry_filetype(entry);
        // A hard link in a tar can carry the type of a regular file, so the link fields are tested
        // besides the type.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) ||
            (type != AE_IFREG && type != AE_IFDIR))
            throw ArchiveError("the archive holds a link or special file (" + name +
                               "), which is not allowed");
        const auto parts = safeComponents(name);
        if (!parts) throw ArchiveError("the archive holds an entry outside the model folder (" + name + ")");
        if (parts->empty()) {
            if (type == AE_IFDIR) return; // "./" names the top itself
            throw ArchiveError("the archive holds an entry outside the model folder (" + name + ")");
        }
        if (archive_entry_is_encrypted(entry))
            throw ArchiveError("the archive holds an encrypted entry (" + name + ")");

        // parts is not empty here, so the subtraction cannot wrap. "am/en/mdef" opens am/en and
        // leaves mdef as the leaf.
        const Fd folder = openFolder(*parts, parts->size() - 1, name);
        const std::string& leaf = parts->back();
        if (type == AE_IFDIR) {
            makeFolder(folder.get(), leaf, name);
            return;
        }
        writeFile(reader, entry, folder.get(), leaf, name);
    }

private:
    // Opens the folder made of the first `count` components, creating what is missing.
    Fd openFolder(const std::vector<std::string>& parts, std::size_t count, const std::string& name) {
        // A duplicate, so that stepping down can close `current` without closing root_, which
        // later entries still need.
        Fd current(::dup(root_.get()));
        if (current.get() < 0)
            throw ArchiveError("cannot open the staging folder (" + errnoText(errno) + ")");
        for (std::size_t i = 0; i < count; ++i) {
            makeFolder(current.get(), parts[i], name);
            Fd next(
                ::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.get() < 0) writeFailed(name, errno);
            current = std::move(next);
        }
        return current;
    }

    // Creates the folder `leaf` in `dir`; a folder already there is fine, anything else is a conflict.
    static void makeFolder(int dir, const std::string& leaf, const std::string& name) {
        if (::mkdirat(dir, leaf.c_str(), 0700) == 0) return;
        if (errno != EEXIST) writeFailed(name, errno);
        struct stat st {};
        // The link itself is examined, so a link to a folder is a conflict too. A file "am"
        // followed by "am/mdef" ends here.
        if (::fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            throw ArchiveError("the archive holds an entry (" + name + ") that runs through a file");
    }

    void writeFile(archive* reader, archive_entry* entry, int dir, const std::string& leaf,
                   const std::string& name) {
        const bool sized = archive_entry_size_is_set(entry);
        const la_int64_t declaredSigned = archive_entry_size(entry);
        if (sized && declaredSigned < 0)
            throw ArchiveError("the archive is damaged (" + name + " has a negative size)");
        const std::uint64_t declared = sized ? std::uint64_t(declaredSigned) : 0;
        // Only a test up front; the bytes are counted by wrote() below. An entry without a size in
        // its header, as zip allows, admits 0 here and is bounded block by block.
        budget_.admit(declared);

        // A later entry of the same name replaces the earlier file, as tar does; a folder stays.
        int fd = ::openat(dir, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            // With flags 0 unlinkat does not remove folders, which is what keeps a folder in
            // place. The budget gets nothing back for the replaced file: two 100 MB entries of one
            // name count as 200 MB.
            if (::unlinkat(dir, leaf.c_str(), 0) != 0)
                throw ArchiveError("the archive holds an entry (" + name + ") that replaces a folder");
            fd = ::openat(dir, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }
        if (fd < 0) writeFailed(name, errno);
        const Fd file(fd);

        // The furthest byte any block reached. With 8192 declared and the last block ending at
        // 4096, ftruncate below extends the file and the rest reads as zeros.
        std::uint64_t end = 0;
        while (true) {
            const void* data = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(reader, &data, &size, &offset);
            if (r == ARCHIVE_EOF) break;
            if (r < ARCHIVE_WARN) throw ArchiveError("the archive is damaged (" + libraryError(reader) + ")");
            if (offset < 0) throw ArchiveError("the archive is damaged (" + name + ")");
            // The offset was checked for a negative value first, so the cast keeps it. Offset 900
            // plus 200 bytes gives 1100, refused when 1000 were declared.
            const std::uint64_t blockEnd = std::uint64_t(offset) + size;
            if (sized && blockEnd > declared)
                throw ArchiveError("the archive is damaged (" + name + " holds more than the " +
                                   describeBytes(declared) + " its header declares)");
            budget_.wrote(size);
            // pwrite may take less than it is given. If 4096 of 10240 bytes at offset 512 are
            // written, the next call writes 6144 at offset 4608.
            for (std::size_t done = 0; done < size;) {
                const ssize_t n = ::pwrite(file.get(), static_cast<const char*>(data) + done, size - done,
                                           offset + static_cast<off_t>(done));
                if (n < 0) {
                    if (errno == EINTR) continue;
                    writeFailed(name, errno);
                }
                done += std::size_t(n);
            }
            end = std::max(end, blockEnd);
        }
        // A sparse entry may end in a hole: give the file its declared length without writing it.
        if (sized && end < declared && ::ftruncate(file.get(), off_t(declared)) != 0)
            writeFailed(name, errno);
    }

    const DiskLimits& limits_;
    WriteBudget budget_;
    Fd root_;
    std::uint64_t entries_ = 0;
};

constexpr const char* notAnArchive =
    "the file is not a model archive (.tar.gz, .tar.xz, .tar.bz2, .tar or .zip)";

// libarchive found no format it reads in the data.
bool unrecognised(archive* a) {
    // The format stays 0 until libarchive has settled on a reader. Testing it as well keeps damage
    // inside a recognised tar or zip from being reported as the wrong kind of file.
    return archive_errno(a) == EILSEQ && archive_format(a) == 0;
}

template <typename Open>
void unpackWith(Open open, const fs::path& staging, const DiskLimits& limits) {
    std::error_code ec;
    fs::remove_all(staging, ec);
    try {
        Reader reader = newReader();
        if (open(reader.get()) != ARCHIVE_OK) {
            if (unrecognised(reader.get())) throw ArchiveError(notAnArchive);
            throw ArchiveError("the archive cannot be read (" + libraryError(reader.get()) + ")");
        }
        StagingWriter writer(staging, limits);
        bool sawEntry = false;
        while (true) {
            archive_entry* entry = nullptr;
            const int r = archive_read_next_header(reader.get(), &entry);
            if (r == ARCHIVE_EOF) break;
            if (r < ARCHIVE_WARN) {
                if (!sawEntry && unrecognised(reader.get())) throw ArchiveError(notAnArchive);
                throw ArchiveError("the archive is damaged (" + libraryError(reader.get()) + ")");
            }
            sawEntry = true;
            writer.entry(reader.get(), entry);
        }
        // Without this an archive with no entries would count as a success with an empty folder.
        if (!sawEntry) throw ArchiveError("the archive is empty");
    } catch (...) {
        // Unwinding has already destroyed the writer and the reader, so their descriptors are
        // closed by now. The bare throw keeps the exception's type, which callers use to recognise
        // a DiskLimitError.
        fs::remove_all(staging, ec);
        throw;
    }
}

} // namespace

void ModelArchive::unpack(const fs::path& archive, const fs::path& staging, const DiskLimits& limits) {
    unpackWith([&](struct archive* a) { return archive_read_open_filename(a, archive.c_str(), 64 * 1024); },
               staging, limits);
}

void ModelArchive::unpack(std::span<const std::uint8_t> archive, const fs::path& staging,
                          const DiskLimits& limits) {
    // libarchive reads the caller's memory in place, so the span must stay valid until unpack
    // returns.
    unpackWith([&](struct archive* a) { return archive_read_open_memory(a, archive.data(), archive.size()); },
               staging, limits);
}

} // namespace sorvane::worker
