/*
 * Decides whether the running program sits in a versioned installation its user may change, clears
 * what earlier updates left there, and puts a new version in place. Locating comes first, since it
 * is what yields an installation object with resolved root and version folders. Installing moves
 * the unpacked folder beside the running one, then swaps the link that names the version in use,
 * flushing to disk around each rename.
 */
#include "core/update/AppInstallation.h"

#include "core/update/ReleasePackage.h"
#include "core/update/Version.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::core {

namespace fs = std::filesystem;

namespace {

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Flushes to disk a folder's entries (a rename or a new link in it) or, with wholeDisk, everything
// written to the disk holding it.
void flush(const fs::path& folder, bool wholeDisk) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw InstallError(systemError("cannot open " + folder.string()));
    // syncfs covers the files at any depth without walking the tree; fsync on a folder covers just
    // its own entries, which is enough after a rename.
    const int flushed = wholeDisk ? ::syncfs(fd) : ::fsync(fd);
    ::close(fd);
    if (flushed != 0) throw InstallError(systemError("cannot flush " + folder.string()));
}

std::optional<fs::path> resolved(const fs::path& p) {
    std::error_code ec;
    // canonical needs the whole path to exist, so a dangling link gives none.
    auto out = fs::canonical(p, ec);
    if (ec) return std::nullopt;
    return out;
}

} // namespace

AppInstallation::Located AppInstallation::locate(const fs::path& program, uid_t user) {
    const auto exe = resolved(program);
    if (!exe) return {std::nullopt, "Sorvane can't find its own program, so it can't update itself."};
    const fs::path versionFolder = exe->parent_path(), rootFolder = versionFolder.parent_path();
    const auto current = resolved(rootFolder / currentLink);
    std::error_code ec;
    // Also refuses a program whose link has already moved on: once "current" names 0.2.0, a
    // process still running from 0.1.0 gets no installation here.
    if (!fs::is_symlink(rootFolder / currentLink, ec) || !current || *current != versionFolder)
        return {std::nullopt, "Running from " + versionFolder.string() +
                                  ", not from an installation: updates need a per-user installation "
                                  "(make install-user)."};
    // A self-update run by root would replace files as root, whoever else runs them.
    if (user == 0)
        return {std::nullopt, "Sorvane doesn't update itself when run as root: updates come from your "
                              "package manager, or run it as an ordinary user from your own installation."};
    struct stat info {};
    if (::stat(rootFolder.c_str(), &info) != 0 || info.st_uid != user)
        return {std::nullopt, "Installed by the system in " + rootFolder.string() +
                                  ": updates come from your package manager."};
    if (::access(rootFolder.c_str(), W_OK) != 0)
        return {std::nullopt,
                "Sorvane can't write to " + rootFolder.string() + ", so it can't update itself."};
    return {AppInstallation(rootFolder, versionFolder, exe->filename().string()), {}};
}

void AppInstallation::removeLeftovers() const {
    std::error_code ec;
    fs::remove_all(staging(), ec);
    fs::remove(root_ / ".current.new", ec);
    const auto current = resolved(root_ / currentLink);
    for (const auto& entry : fs::directory_iterator(root_, ec)) {
        const fs::path path = entry.path();
        // The link test comes first because is_directory follows links and would accept "current"
        // as a folder.
        if (entry.is_symlink(ec) || !entry.is_directory(ec)) continue;
        if (!Version::parse(path.filename().string())) continue;
        if (!ReleaseManifest::load(path)) continue; // only folders this layout made
        const auto folder = resolved(path);
        // Compared as resolved paths, the form locate gave running_. If "current" does not
        // resolve, just the running version is spared.
        if (!folder || *folder == running_ || (current && *folder == *current)) continue;
        fs::remove_all(path, ec);
    }
}

void AppInstallation::install(const fs::path& unpacked, const std::string& version,
                              const std::function<void(InstallStep)>& onStep) const {
    if (!Version::parse(version)) throw InstallError("\"" + version + "\" is not a version");
    const fs::path target = root_ / version;
    // Going on would delete the folder the running program was started from.
    if (target == running_) throw InstallError("version " + version + " is the one running");

    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link under this name is found and
    // removed.
    if (fs::exists(fs::symlink_status(target, ec))) {
        fs::remove_all(target, ec);
        if (ec) throw InstallError("cannot replace " + target.string() + ": " + ec.message());
    }
    // The contents must reach the disk before the folder gets its version name, or a power cut
    // could leave a complete-looking version with missing data.
    flush(unpacked, true);
    if (::rename(unpacked.c_str(), target.c_str()) != 0)
        throw InstallError(systemError("cannot move the new version to " + target.string()));
    flush(root_, false);
    if (onStep) onStep(InstallStep::placed);

    const fs::path link = root_ / currentLink, fresh = root_ / ".current.new";
    // symlink fails when the name exists, so a link left by an interrupted run has to go first.
    fs::remove(fresh, ec);
    // The target is the bare version, such as 0.2.0, so the link is relative to the root and
    // survives moving the whole installation.
    if (::symlink(version.c_str(), fresh.c_str()) != 0)
        throw InstallError(systemError("cannot make the link " + fresh.string()));
    if (::rename(fresh.c_str(), link.c_str()) != 0) {
        // The message is built before the removal below, which may overwrite errno.
        const std::string message = systemError("cannot switch " + link.string());
        fs::remove(fresh, ec);
        throw InstallError(message);
    }
    flush(root_, false);
    if (onStep) onStep(InstallStep::switched);
}

} // namespace sorvane::core
