#pragma once
// The product's former names and the migrations of their data: the data directory (used by AppPaths)
// and the user preferences (used by the settings store). Both only fill what the current name lacks.

#include "core/settings/KeyValueStore.h"

#include <array>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::core {

namespace BrandMigration {

inline constexpr std::array<std::string_view, 2> legacyNames = {"Zefo", "Pelna"};
inline constexpr std::array<std::string_view, 2> legacyDomains = {"com.quellix.zefo", "com.quellix.pelna"};
inline constexpr std::string_view migratedFlag = "migratedToSorvane";

enum class Outcome { moved, skipped, nothingToMigrate };

// Moves `from` to `to` (a rename) when `from` exists and `to` does not, creating `to`'s parent first.
// Throws std::filesystem::filesystem_error when either step fails.
Outcome migrateDirectory(const std::filesystem::path& from, const std::filesystem::path& to);
// The same with the first candidate that exists; only that one moves.
Outcome migrateDirectory(const std::vector<std::filesystem::path>& fromFirstOf,
                         const std::filesystem::path& to);

using Preferences = std::map<std::string, nlohmann::json>;
// Copies the former domains' values (one optional dictionary per entry of legacyDomains, in order)
// into the store, never replacing a value it already has; runs once per store, guarded by the flag
// "migratedToSorvane", which is set once everything has been copied. Returns whether anything was copied.
bool migrateDefaults(const std::vector<std::optional<Preferences>>& legacy, KeyValueStore& into);

} // namespace BrandMigration

} // namespace sorvane::core
