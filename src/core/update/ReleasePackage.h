#pragma once
// A release package: the application folder of one version (the program, "release.json", the
// resources) as a gzip-compressed tar archive. Unpacked only after its signature has been checked.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvane::core {

class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "release.json" at the top of an application folder: which build the folder holds.
struct ReleaseManifest {
    static constexpr std::string_view fileName = "release.json";

    std::string version;      // "0.2.0"
    std::string build;        // "17"
    std::string edition;      // "standard" or "offline"
    std::string architecture; // "x86_64"

    // None unless the document is an object with the four members as strings and a valid version.
    static std::optional<ReleaseManifest> decode(const nlohmann::json& json);
    // The manifest of an application folder; none when it is missing or malformed.
    static std::optional<ReleaseManifest> load(const std::filesystem::path& appFolder);
    nlohmann::json encode() const;

    bool operator==(const ReleaseManifest&) const = default;
};

namespace ReleasePackage {

// What unpacking may write, bounded like a model archive: the application folder's size and number of
// entries (far above any real release, far below what a small package can inflate to), and free space
// that must remain on the disk, measured before writing and after every mebibyte.
struct UnpackLimits {
    std::uint64_t maxBytes = std::uint64_t(1) << 30;
    std::uint64_t maxEntries = 100000;
    std::uint64_t keepFreeBytes = std::uint64_t(512) << 20;
    // Bytes still available on the disk holding the path; none when it cannot be measured.
    std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeSpace;
};

// Unpacks the archive into `destination`, which must not exist yet; it is created (0755). Only folders
// and regular files are written, each below destination; files are 0755 when the archive marks them
// executable and 0644 otherwise, folders 0755. Throws PackageError when the archive is damaged or not a
// tar archive, or holds a link, a device, an absolute name or a name with "..", when it would pass one
// of the limits, and when a file cannot be written (a full disk); destination is removed then.
void unpack(const std::filesystem::path& archive, const std::filesystem::path& destination,
            const UnpackLimits& limits = {});

} // namespace ReleasePackage

} // namespace sorvane::core
