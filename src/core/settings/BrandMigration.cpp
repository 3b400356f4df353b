#include "core/settings/BrandMigration.h"

#include "core/base/DataFiles.h"

namespace sorvane::core {

namespace fs = std::filesystem;

namespace {
bool existsOnDisk(const fs::path& path) {
    // The error code keeps a failed lookup from throwing; such a path counts as absent.
    std::error_code ec;
    // A dangling symbolic link still counts as something in the way.
    return fs::exists(fs::symlink_status(path, ec));
}
} // namespace

BrandMigration::Outcome BrandMigration::migrateDirectory(const fs::path& from, const fs::path& to) {
    if (!existsOnDisk(from)) return Outcome::nothingToMigrate;
    if (existsOnDisk(to)) return Outcome::skipped;
    if (to.has_parent_path()) DataFiles::createFolders(to.parent_path());
    fs::rename(from, to);
    return Outcome::moved;
}

BrandMigration::Outcome BrandMigration::migrateDirectory(const std::vector<fs::path>& fromFirstOf,
                                                         const fs::path& to) {
    // The search stops at the first candidate on disk, even if the move is then skipped because
    // `to` exists.
    for (const auto& candidate : fromFirstOf)
        if (existsOnDisk(candidate)) return migrateDirectory(candidate, to);
    return Outcome::nothingToMigrate;
}

bool BrandMigration::migrateDefaults(const std::vector<std::optional<Preferences>>& legacy,
                                     KeyValueStore& into) {
    const std::string flag(migratedFlag);
    if (into.boolean(flag)) return false;
    bool copied = false;
    for (const auto& domain : legacy) {
        if (!domain) continue;
        for (const auto& [key, value] : *domain) {
            if (into.contains(key)) continue;
            into.setValue(key, value);
            copied = true;
        }
    }
    // Set last: a migration cut short (a crash, a failing store) runs again at the next launch, which
    // copies only what is still missing.
    into.setValue(flag, true);
    return copied;
}

} // namespace sorvane::core
