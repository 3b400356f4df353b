#pragma once
// The list of changes per version: the one shipped with the application ("changelog.json", a JSON
// array of {"version": string, "changes": [string]}) and the bullets of an update's HTML release notes.

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::core {

struct Changelog {
    struct Entry {
        std::string version;
        std::vector<std::string> changes; // one bullet each
        bool operator==(const Entry&) const = default;
    };

    std::vector<Entry> entries;

    // The resource file name of the shipped changelog.
    static constexpr std::string_view resourceName = "changelog.json";

    // Decodes the JSON form; none when it is not an array of entries with both members of the right type.
    static std::optional<Changelog> decode(const nlohmann::json& json);
    // Reads and decodes a file; none on any error.
    static std::optional<Changelog> load(const std::filesystem::path& file);

    // The changes of the first entry whose version equals the argument exactly, or none.
    std::optional<std::vector<std::string>> changes(std::string_view version) const;

    // The texts of the list items of an HTML release note, tags removed, the common entities decoded,
    // trimmed; empty items are dropped. No list item gives an empty list.
    static std::vector<std::string> bullets(std::string_view releaseNotes);

    bool operator==(const Changelog&) const = default;
};

} // namespace sorvane::core
