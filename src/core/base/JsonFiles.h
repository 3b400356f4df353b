#pragma once
// The file handling shared by the rules and learned-corrections files: a pretty-printed form with
// sorted keys, atomic replacement, and setting aside a file that no longer decodes.

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::core::JsonFiles {

// The document pretty-printed: two-blank indentation, keys in sorted order, " : " between key and
// value, forward slashes escaped as "\/", other text kept as UTF-8 (invalid bytes become U+FFFD).
std::string prettyPrinted(const nlohmann::json& value);

// The whole file, or none when it cannot be read (missing, no access, not a regular file).
std::optional<std::string> read(const std::filesystem::path& file);
// The whole file; throws std::filesystem::filesystem_error with the reason when it cannot be read.
std::string readOrThrow(const std::filesystem::path& file);

// Writes contents to a temporary file beside file and renames it over file, creating the folder
// (with intermediate folders) first. Throws std::filesystem::filesystem_error on any failure; the
// previous file is then untouched.
void writeAtomically(const std::filesystem::path& file, std::string_view contents);

// The name a damaged file is moved to: its own name, ".corrupt-" and the Unix time in whole seconds.
std::filesystem::path corruptName(const std::filesystem::path& file, long long unixSeconds);
// Moves a damaged file aside under corruptName with the current time; errors are ignored.
void setAside(const std::filesystem::path& file);

} // namespace sorvane::core::JsonFiles
