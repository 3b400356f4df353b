#pragma once
// The user's formatting choices: four switches, a tone per application category, and the user's own
// assignments of applications (by application id) to categories, which override the built-in table.
// Stored as compact JSON under the settings key "style".

#include "core/settings/AppCategory.h"
#include "text/StyleOptions.h"

#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::core {

struct StyleSettings {
    using AppTable = std::map<std::string, AppCategory, std::less<>>;

    bool removeFillers = true;
    bool fixBacktracking = true;
    bool formatLists = false;
    bool emoji = false;
    std::map<AppCategory, text::Tone> tones; // a category without an entry is formal
    AppTable assigned;                       // only differences from builtIn()

    // Well-known messaging, work-chat and mail programs, by their macOS bundle identifiers and their
    // Linux application ids. Ids are compared exactly.
    static const AppTable& builtIn();

    text::Tone tone(AppCategory category) const;
    void setTone(text::Tone tone, AppCategory category);

    // other for no id; else the user's assignment, else the built-in table, else other.
    AppCategory category(std::optional<std::string_view> bundleID) const;
    // The four switches and the tone of the id's category.
    text::StyleOptions options(std::optional<std::string_view> bundleID) const;
    // Every known id (built-in or assigned) that falls into the category, in ascending order.
    std::vector<std::string> apps(AppCategory category) const;

    // The user's assignment: dropped when the built-in table gives the same category, stored otherwise.
    void assign(const std::string& bundleID, AppCategory category);
    // Assigns the id to other (so it keeps showing there).
    void remove(const std::string& bundleID) { assign(bundleID, AppCategory::other); }

    // The stored form with all six keys.
    nlohmann::json toJson() const;
    // toJson() as compact text. Invalid UTF-8 in an id is replaced rather than failing the whole value.
    std::string encoded() const;
    // Reads the stored form: missing switches take their defaults, bad map entries are dropped; none when
    // the JSON is no object or a switch has the wrong type.
    static std::optional<StyleSettings> fromJson(const nlohmann::json& json);
    // fromJson of the text; none when it is not JSON.
    static std::optional<StyleSettings> decode(std::string_view text);

    bool operator==(const StyleSettings&) const = default;
};

} // namespace sorvane::core
