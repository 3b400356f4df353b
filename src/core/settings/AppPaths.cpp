#include "core/settings/AppPaths.h"

#include "core/settings/BrandMigration.h"

#include <cstdlib>

namespace sorvane::core {

namespace fs = std::filesystem;

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the fallback below HOME. An
// unset HOME leaves a relative path, which still names a usable folder.
fs::path xdgFolder(const AppPaths::Environment& environment, const char* variable, const char* fallback) {
    const auto xdg = environment(variable);
    if (xdg && !xdg->empty() && fs::path(*xdg).is_absolute()) return fs::path(*xdg);
    return fs::path(environment("HOME").value_or(".")) / fallback;
}

} // namespace

fs::path AppPaths::resolveHome(const Environment& environment) {
    // An empty value names no folder (files would land in the working directory), so it counts as unset.
    if (const auto explicitHome = environment("SORVANE_HOME"); explicitHome && !explicitHome->empty())
        return fs::path(*explicitHome);

    const fs::path dataDir = xdgFolder(environment, "XDG_DATA_HOME", ".local/share");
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
    static const fs::path home = resolveHome(processEnvironment);
    return home;
}

fs::path AppPaths::configHome(const Environment& environment) {
    return xdgFolder(environment, "XDG_CONFIG_HOME", ".config");
}

std::optional<std::string> AppPaths::processEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

} // namespace sorvane::core
