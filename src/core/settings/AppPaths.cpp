#include "core/settings/AppPaths.h"

#include "core/settings/BrandMigration.h"

#include <cstdlib>

namespace sorvane::core {

namespace fs = std::filesystem;

fs::path AppPaths::resolveHome(const Environment& environment) {
    // An empty value names no folder (files would land in the working directory), so it counts as unset.
    if (const auto explicitHome = environment("SORVANE_HOME"); explicitHome && !explicitHome->empty())
        return fs::path(*explicitHome);

    fs::path dataDir;
    const auto xdg = environment("XDG_DATA_HOME");
    if (xdg && !xdg->empty() && fs::path(*xdg).is_absolute()) {
        dataDir = *xdg;
    } else {
        // An unset HOME leaves a relative path, which still names a usable folder.
        dataDir = fs::path(environment("HOME").value_or(".")) / ".local" / "share";
    }
    const fs::path home = dataDir / "Sorvane";

    std::vector<fs::path> candidates;
    for (const auto name : BrandMigration::legacyNames)
        candidates.push_back(dataDir / std::string(name));
    try {
        BrandMigration::migrateDirectory(candidates, home);
    } catch (const fs::filesystem_error&) {
        // The application starts with an empty data directory; the former one is left in place.
    }
    return home;
}

const fs::path& AppPaths::home() {
    static const fs::path home = resolveHome([](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    });
    return home;
}

} // namespace sorvane::core
