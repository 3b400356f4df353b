#pragma once
// Scratch installations and release packages for update tests: version folders with a program and a
// "release.json", the "current" link, gzip-compressed tar archives written entry by entry (links and
// escaping names included, to test refusals), and an owner that makes the scratch installation count as
// the user's own.

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sorvane::testing {

struct ArchiveEntry {
    enum class Kind { file, folder, symlink };
    std::string name;
    std::string contents; // the file's bytes, or the link's target
    int mode = 0644;
    Kind kind = Kind::file;
};

inline void writeTarGz(const std::filesystem::path& file, const std::vector<ArchiveEntry>& entries) {
    archive* out = archive_write_new();
    archive_write_add_filter_gzip(out);
    archive_write_set_format_pax_restricted(out);
    if (archive_write_open_filename(out, file.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("cannot write archive");
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_perm(entry, e.mode);
        switch (e.kind) {
        case ArchiveEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, la_int64_t(e.contents.size()));
            break;
        case ArchiveEntry::Kind::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ArchiveEntry::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.contents.c_str());
            break;
        }
        archive_write_header(out, entry);
        if (e.kind == ArchiveEntry::Kind::file) archive_write_data(out, e.contents.data(), e.contents.size());
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
}

// The names in a folder, sorted.
inline std::vector<std::string> entryNames(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& file, const std::string& contents, int mode = 0644) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
    ::chmod(file.c_str(), mode);
}

inline std::string manifestJson(const std::string& version, const std::string& edition = "standard",
                                const std::string& architecture = "x86_64") {
    return R"({"architecture": ")" + architecture + R"(", "build": "7", "edition": ")" + edition +
           R"(", "version": ")" + version + "\"}";
}

// The entries of a package: the program, its manifest and one resource.
inline std::vector<ArchiveEntry> packageEntries(const std::string& version, const std::string& program,
                                                const std::string& manifest) {
    return {{"./", "", 0755, ArchiveEntry::Kind::folder},
            {"./sorvane", program, 0755},
            {"./release.json", manifest},
            {"./resources/", "", 0755, ArchiveEntry::Kind::folder},
            {"./resources/notes.txt", "resources of " + version}};
}

// root/version holding the program and its manifest.
inline std::filesystem::path makeVersionFolder(const std::filesystem::path& root, const std::string& version,
                                               const std::string& program, const std::string& manifest) {
    const auto folder = root / version;
    writeFile(folder / "sorvane", program, 0755);
    writeFile(folder / "release.json", manifest);
    return folder;
}

inline void pointCurrentAt(const std::filesystem::path& root, const std::string& version) {
    std::filesystem::remove(root / "current");
    std::filesystem::create_directory_symlink(version, root / "current");
}

// One <item> of a release feed.
inline std::string
feedItem(const std::string& version, const std::string& url, long length, const std::string& signature,
         const std::string& notes = "<ul><li>Faster start</li><li>Fix &amp; polish</li></ul>") {
    std::string item = "<item><title>Sorvane " + version + "</title><sorvane:version>" + version +
                       "</sorvane:version><description><![CDATA[" + notes + "]]></description>";
    if (!url.empty())
        item += "<enclosure url=\"" + url + "\" length=\"" + std::to_string(length) +
                "\" type=\"application/gzip\"" +
                (signature.empty() ? std::string() : " sorvane:edSignature=\"" + signature + "\"") + "/>";
    return item + "</item>";
}

inline std::string feedXml(const std::vector<std::string>& items) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                      "xmlns:sorvane=\"https://sorvane.app/xml/update\"><channel><title>Sorvane</title>";
    for (const auto& item : items)
        xml += item;
    return xml + "</channel></rss>";
}

// The user the scratch installation belongs to. As root, everything below root is handed to an ordinary
// user id, since an installation owned by root is the system's.
inline uid_t installationUser(const std::filesystem::path& root) {
    if (::geteuid() != 0) return ::geteuid();
    constexpr uid_t user = 12345;
    ::lchown(root.c_str(), user, user);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        ::lchown(e.path().c_str(), user, user);
    return user;
}

} // namespace sorvane::testing
