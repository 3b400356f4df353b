#pragma once
// Where the application is installed and whether it may replace itself. An installation keeps one folder
// per version beside a link "current" naming the one in use:
//
//     <root>/0.1.0/sorvane          the program, "release.json", "resources/" (worker, data)
//     <root>/current -> 0.1.0
//     <prefix>/bin/sorvane -> ../lib/sorvane/current/sorvane
//
// An update unpacks the new version beside the old one and then replaces the link in one rename, so the
// installed application is either wholly the old version or wholly the new one, whenever the process
// stops. Only an installation the user owns is updated; one owned by root or another user belongs to
// the system and its package manager.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>

namespace sorvane::core {

class InstallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The points an update passes once it has a verified package; reported for logging and for tests that
// stop the process there.
enum class InstallStep {
    unpacked, // the package is unpacked in the staging folder
    placed,   // the new version folder is in place, "current" still names the old one
    switched, // "current" names the new version
};

class AppInstallation {
public:
    static constexpr std::string_view currentLink = "current";
    static constexpr std::string_view stagingFolder = ".staging";

    struct Located;
    // The installation of the program at `program` (the running executable, links resolved), judged for
    // `user`: none, with the reason, when the program does not run from an installation's version folder,
    // or the installation is not the user's to change (owned by someone else or by root, or not writable).
    static Located locate(const std::filesystem::path& program, uid_t user);

    const std::filesystem::path& root() const { return root_; }
    // The version folder of the running program.
    const std::filesystem::path& running() const { return running_; }
    const std::string& programName() const { return programName_; }
    // The program as the link names it: the version in use, whichever that is when it is started.
    std::filesystem::path currentProgram() const { return root_ / currentLink / programName_; }
    // Where downloads and unpacked packages wait, on the same disk as the version folders.
    std::filesystem::path staging() const { return root_ / stagingFolder; }

    // Removes what an interrupted update left: the staging folder, a half-made link, and version folders
    // that are neither current nor running.
    void removeLeftovers() const;

    // Makes the unpacked folder `unpacked` the installed version `version` and points "current" at it.
    // The data is flushed to disk before the switch, and the switch is a single rename. Throws
    // InstallError with "current" unchanged when a step fails; onStep hears "placed" and "switched".
    void install(const std::filesystem::path& unpacked, const std::string& version,
                 const std::function<void(InstallStep)>& onStep = {}) const;

private:
    AppInstallation(std::filesystem::path root, std::filesystem::path running, std::string programName)
        : root_(std::move(root)), running_(std::move(running)), programName_(std::move(programName)) {}

    std::filesystem::path root_;
    std::filesystem::path running_;
    std::string programName_;
};

struct AppInstallation::Located {
    std::optional<AppInstallation> installation;
    std::string whyNot; // a sentence for the About page when there is no installation to update
};

} // namespace sorvane::core
