/*
 * Unpacks a gzip-compressed tar archive into a folder. Reader delivers exact byte counts from the
 * decompressed stream, and extract walks it in 512-byte blocks: a header, then that entry's data
 * padded to a full block. Name records for long paths are read ahead of the entry they belong to
 * and carried to it in longName. Each target path is built by safeRelativePath, which refuses
 * names that would leave the destination. Problems found in the archive are thrown as
 * ArchiveError, and files written before that point stay on disk.
 */
#include "worker/TarGz.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>
#include <zlib.h>

namespace sorvane::worker {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t blockSize = 512;
using Block = std::array<unsigned char, blockSize>;

// unique_ptr calls this only for a non-null handle, so a failed gzopen closes nothing.
struct GzCloser {
    void operator()(gzFile f) const { gzclose(f); }
};
using GzHandle = std::unique_ptr<std::remove_pointer_t<gzFile>, GzCloser>;

class Reader {
public:
    explicit Reader(const fs::path& path) {
        // gzread passes non-gzip input through unchanged, so check the magic bytes first.
        std::ifstream probe(path, std::ios::binary);
        unsigned char magic[2] = {0, 0};
        if (!probe.read(reinterpret_cast<char*>(magic), 2) || magic[0] != 0x1f || magic[1] != 0x8b)
            throw ArchiveError("the file is not a gzip-compressed archive");
        file_.reset(gzopen(path.c_str(), "rb"));
        if (!file_) throw ArchiveError("the archive cannot be opened");
        // zlib accepts a new buffer size only before the first read from the handle.
        gzbuffer(file_.get(), 128 * 1024);
    }

    // Reads exactly n bytes; false at a clean end of input before any byte.
    bool read(void* into, std::size_t n) {
        std::size_t done = 0;
        // gzread may deliver less than asked for, so the loop goes on until n bytes are there.
        while (done < n) {
            const int got =
                gzread(file_.get(), static_cast<char*>(into) + done, static_cast<unsigned>(n - done));
            if (got < 0) {
                int code = 0;
                const char* message = gzerror(file_.get(), &code);
                throw ArchiveError(std::string("the archive is corrupt (") +
                                   (message ? message : "gzip error") + ")");
            }
            if (got == 0) {
                // Only an end exactly between two requests is reported as false. The caller
                // decides what it means: extract accepts it in place of a header, while inside an
                // entry it is a truncation.
                if (done == 0) return false;
                throw ArchiveError("the archive is truncated");
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    GzHandle file_;
};

// Skips leading blanks and zero bytes, then stops at the first character that is not an octal
// digit. "00000001750" gives 1000, and a field without digits gives 0.
std::uint64_t octal(const unsigned char* field, std::size_t size) {
    // Base-256 encoding (GNU) for sizes above 8 GiB is not needed for models; treat it as corrupt.
    if (field[0] & 0x80) throw ArchiveError("the archive uses an unsupported size encoding");
    std::uint64_t v = 0;
    std::size_t i = 0;
    while (i < size && (field[i] == ' ' || field[i] == 0))
        ++i;
    for (; i < size && field[i] >= '0' && field[i] <= '7'; ++i)
        v = v * 8 + (field[i] - '0');
    return v;
}

// Header fields are zero-terminated only when shorter than their space, so a name of exactly 100
// bytes has no terminator and the size must bound the search.
std::string field(const unsigned char* p, std::size_t size) {
    std::size_t n = 0;
    while (n < size && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// The checksum field itself counts as eight spaces, adding 256, because the sum is formed before
// the field is filled in. An all-zero block therefore fails this test, which is why extract looks
// for the end marker first.
bool checksumOk(const Block& b) {
    const std::uint64_t stored = octal(b.data() + 148, 8);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < blockSize; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : b[i];
    return stored == sum;
}

bool allZero(const Block& b) {
    for (auto c : b)
        if (c) return false;
    return true;
}

// Reads a metadata record and its padding, leaving the stream at the next header. The limit is
// tested before the allocation, since the size comes straight from the archive.
std::string readData(Reader& in, std::uint64_t size) {
    if (size > 1024 * 1024) throw ArchiveError("the archive holds an oversized metadata record");
    std::string data(size, '\0');
    if (size && !in.read(data.data(), size)) throw ArchiveError("the archive is truncated");
    // The outer remainder turns a full block of padding into none: 700 bytes need 324 more, 512
    // bytes need 0.
    const std::uint64_t pad = (blockSize - size % blockSize) % blockSize;
    Block skip;
    if (pad && !in.read(skip.data(), pad)) throw ArchiveError("the archive is truncated");
    return data;
}

// The "path" record of a pax extended header, if any.
std::string paxPath(const std::string& records) {
    std::size_t pos = 0;
    while (pos < records.size()) {
        const auto space = records.find(' ', pos);
        if (space == std::string::npos) break;
        const auto length = std::strtoull(records.c_str() + pos, nullptr, 10);
        if (length == 0 || pos + length > records.size()) break;
        // The length counts the whole record, its own digits and the newline included. For "16
        // path=a/b.txt" and its newline, space is 2 and the 12 characters from index 3 are
        // "path=a/b.txt".
        const std::string record = records.substr(space + 1, pos + length - space - 2); // without '\n'
        if (record.rfind("path=", 0) == 0) return record.substr(5);
        pos += length;
    }
    return {};
}

} // namespace

// Rebuilds the name from its parts, dropping empty ones and ".", so "./model//mdef" becomes
// "model/mdef". A ".." anywhere refuses the whole name, even where it would cancel out. The empty
// result stands both for a refusal and for a name that means the folder itself, so the caller has
// to tell them apart.
fs::path TarGz::safeRelativePath(const std::string& entryName) {
    if (entryName.empty() || entryName[0] == '/') return {};
    fs::path out;
    std::size_t pos = 0;
    while (pos <= entryName.size()) {
        auto slash = entryName.find('/', pos);
        if (slash == std::string::npos) slash = entryName.size();
        const std::string part = entryName.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." || part.find('\\') != std::string::npos) return {};
        out /= part;
    }
    return out;
}

void TarGz::extract(const fs::path& archive, const fs::path& destination) {
    Reader in(archive);
    fs::create_directories(destination);
    Block header;
    std::string longName;
    bool sawEntry = false;
    while (true) {
        if (!in.read(header.data(), blockSize)) {
            if (!sawEntry) throw ArchiveError("the archive is empty");
            return; // end of input without the two zero blocks: accept, as tar does
        }
        if (allZero(header)) {
            if (!sawEntry) throw ArchiveError("the archive is empty");
            return;
        }
        if (!checksumOk(header)) throw ArchiveError("the archive is not a tar archive or is corrupt");
        const char type = static_cast<char>(header[156]);
        const std::uint64_t size = octal(header.data() + 124, 12);

        if (type == 'L' || type == 'x') { // GNU long name, pax extended header: name for the next entry
            const std::string data = readData(in, size);
            longName = type == 'L' ? field(reinterpret_cast<const unsigned char*>(data.data()), data.size())
                                   : paxPath(data);
            continue;
        }
        if (type == 'g') { // pax global header: nothing we need
            readData(in, size);
            continue;
        }

        std::string name = field(header.data(), 100);
        const std::string magic = field(header.data() + 257, 6);
        // Only the POSIX form matches. GNU tar writes a space after "ustar" and uses the prefix
        // area for other data, so its names are taken without a prefix.
        if (magic == "ustar") {
            const std::string prefix = field(header.data() + 345, 155);
            if (!prefix.empty()) name = prefix + "/" + name;
        }
        // A carried name replaces the header's own, prefix included, and is cleared so that it
        // applies to one entry only.
        if (!longName.empty()) {
            name = longName;
            longName.clear();
        }
        sawEntry = true;

        // Accepts regular files ('0', the older zero byte, and '7' for contiguous files) and
        // directories ('5'). With links refused, no entry can be written through a link that an
        // earlier entry made.
        if (type != '0' && type != '\0' && type != '5' && type != '7')
            throw ArchiveError("the archive holds a link or special file (" + name +
                               "), which is not allowed");
        const fs::path relative = safeRelativePath(name);
        // An empty path is accepted only for a directory entry named "." or "./", which stands for
        // the destination itself.
        if (relative.empty() && !(type == '5' && (name == "./" || name == "."))) {
            throw ArchiveError("the archive holds an entry outside the model folder (" + name + ")");
        }
        const fs::path target = destination / relative;

        if (type == '5') {
            fs::create_directories(target);
            readData(in, 0);
            continue;
        }
        fs::create_directories(target.parent_path());
        // A repeated name overwrites the file written earlier, so the last entry wins.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) throw ArchiveError("cannot write " + target.string());
        std::vector<char> buffer(64 * 1024);
        std::uint64_t left = size;
        while (left > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            if (!in.read(buffer.data(), n)) throw ArchiveError("the archive is truncated");
            out.write(buffer.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
        if (!out) throw ArchiveError("cannot write " + target.string());
        const std::uint64_t pad = (blockSize - size % blockSize) % blockSize;
        // The header block serves as scratch space here: the type, size and name are already
        // copied out, the padding is shorter than a block, and the next round overwrites it.
        if (pad && !in.read(header.data(), pad)) throw ArchiveError("the archive is truncated");
    }
}

} // namespace sorvane::worker
