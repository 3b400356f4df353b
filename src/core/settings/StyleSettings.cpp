/*
 * Decides how text is styled for an app and converts those choices to and from JSON. An app id is
 * resolved to a category, the user's assignments before the built-in table, and the category to a
 * tone, which options() joins with the four switches. Reading back is strict for the switches,
 * where a wrong type rejects the whole value, and lenient for the tones and assignments, where
 * unusable content is dropped.
 */
#include "core/settings/StyleSettings.h"

#include <nlohmann/json.hpp>
#include <set>

namespace sorvane::core {

namespace {

using nlohmann::json;

// The object's entries when every value is a string; none for anything else.
std::optional<std::map<std::string, std::string>> stringObject(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object()) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : it->items()) {
        // One non-string value discards the whole object, so the caller gets the full set of
        // entries or none.
        if (!value.is_string()) return std::nullopt;
        out.emplace(name, value.get<std::string>());
    }
    return out;
}

// Absent or null keeps the default; any other non-boolean rejects the whole value.
bool readSwitch(const json& object, const char* key, bool& value) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_boolean()) return false;
    value = it->get<bool>();
    return true;
}

} // namespace

const StyleSettings::AppTable& StyleSettings::builtIn() {
    using enum AppCategory;
    // Ids are matched exactly, case included, which is why "slack" and "Slack" are separate
    // entries.
    static const AppTable table = {
        // macOS bundle identifiers
        {"com.apple.MobileSMS", personal},
        {"net.whatsapp.WhatsApp", personal},
        {"desktop.WhatsApp", personal},
        {"ru.keepcoder.Telegram", personal},
        {"org.telegram.desktop", personal},
        {"org.whispersystems.signal-desktop", personal},
        {"com.hnc.Discord", personal},
        {"com.tinyspeck.slackmacgap", work},
        {"com.microsoft.teams2", work},
        {"com.microsoft.teams", work},
        {"com.apple.mail", email},
        {"com.microsoft.Outlook", email},
        {"com.superhuman.electron", email},
        {"com.readdle.SparkDesktop", email},
        {"com.readdle.smartemail-Mac", email},
        // Linux application ids (application id, desktop file or window class) of the same programs
        {"sm.puri.Chatty", personal},
        {"org.kde.kdeconnect.sms", personal},
        {"com.github.eneshecan.WhatsAppForLinux", personal},
        {"whatsapp-for-linux", personal},
        {"com.rtosta.zapzap", personal},
        {"TelegramDesktop", personal},
        {"telegram-desktop", personal},
        {"org.signal.Signal", personal},
        {"signal-desktop", personal},
        {"Signal", personal},
        {"com.discordapp.Discord", personal},
        {"discord", personal},
        {"com.slack.Slack", work},
        {"slack", work},
        {"Slack", work},
        {"com.github.IsmaelMartinez.teams_for_linux", work},
        {"teams-for-linux", work},
        {"Microsoft Teams - Preview", work},
        {"org.mozilla.Thunderbird", email},
        {"net.thunderbird.Thunderbird", email},
        {"thunderbird", email},
        {"Thunderbird", email},
        {"org.gnome.Evolution", email},
        {"org.gnome.Geary", email},
        {"org.kde.kmail2", email},
        {"kmail", email},
    };
    return table;
}

text::Tone StyleSettings::tone(AppCategory category) const {
    // A category without an entry counts as formal, and looking it up adds nothing to the map that
    // toJson() writes.
    const auto it = tones.find(category);
    return it == tones.end() ? text::Tone::formal : it->second;
}

void StyleSettings::setTone(text::Tone tone, AppCategory category) {
    tones[category] = tone;
}

AppCategory StyleSettings::category(std::optional<std::string_view> bundleID) const {
    if (!bundleID) return AppCategory::other;
    // The user's choice comes first, even when it is other: "slack" assigned to other gives other,
    // not the table's work.
    if (const auto it = assigned.find(*bundleID); it != assigned.end()) return it->second;
    if (const auto it = builtIn().find(*bundleID); it != builtIn().end()) return it->second;
    return AppCategory::other;
}

text::StyleOptions StyleSettings::options(std::optional<std::string_view> bundleID) const {
    return text::StyleOptions{.removeFillers = removeFillers,
                              .fixBacktracking = fixBacktracking,
                              .formatLists = formatLists,
                              .emoji = emoji,
                              .tone = tone(category(bundleID))};
}

std::vector<std::string> StyleSettings::apps(AppCategory wanted) const {
    // The set merges both sources, so an app in both appears once and the result is sorted by id.
    std::set<std::string> ids;
    for (const auto& [id, category] : builtIn())
        ids.insert(id);
    for (const auto& [id, category] : assigned)
        ids.insert(id);
    std::vector<std::string> out;
    // The category is resolved again for each id, so a reassigned app leaves its built-in list.
    // For other, only ids assigned to it appear, since the table has no such entries.
    for (const auto& id : ids)
        if (category(std::string_view(id)) == wanted) out.push_back(id);
    return out;
}

void StyleSettings::assign(const std::string& bundleID, AppCategory category) {
    // A choice equal to the built-in one needs no entry: "slack" set to work drops its override,
    // set to personal stores one. An app outside the table is stored even for other.
    const auto built = builtIn().find(bundleID);
    if (built != builtIn().end() && built->second == category)
        assigned.erase(bundleID);
    else
        assigned[bundleID] = category;
}

json StyleSettings::toJson() const {
    json toneObject = json::object();
    for (const auto& [category, tone] : tones)
        toneObject[std::string(AppCategories::rawValue(category))] = std::string(text::Tones::rawValue(tone));
    // Built-in categories are not written as such, so a changed table takes effect for apps
    // without an assignment.
    json assignedObject = json::object();
    for (const auto& [id, category] : assigned)
        assignedObject[id] = std::string(AppCategories::rawValue(category));
    return json{{"removeFillers", removeFillers}, {"fixBacktracking", fixBacktracking},
                {"formatLists", formatLists},     {"emoji", emoji},
                {"tones", std::move(toneObject)}, {"assigned", std::move(assignedObject)}};
}

std::string StyleSettings::encoded() const {
    // Compact output with non-ASCII text left as is. Invalid UTF-8, possible in an app id, is
    // replaced rather than making dump() throw.
    return toJson().dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<StyleSettings> StyleSettings::fromJson(const json& object) {
    if (!object.is_object()) return std::nullopt;
    StyleSettings out;
    if (!readSwitch(object, "removeFillers", out.removeFillers) ||
        !readSwitch(object, "fixBacktracking", out.fixBacktracking) ||
        !readSwitch(object, "formatLists", out.formatLists) || !readSwitch(object, "emoji", out.emoji))
        return std::nullopt;
    if (const auto entries = stringObject(object, "tones")) {
        for (const auto& [key, value] : *entries) {
            const auto category = AppCategories::fromRawValue(key);
            const auto tone = text::Tones::fromRawValue(value);
            // An unknown category or tone name skips its entry only; the others still count.
            if (category && tone) out.tones[*category] = *tone;
        }
    }
    if (const auto entries = stringObject(object, "assigned")) {
        // Entries go straight into the map, not through assign(), so one equal to the built-in
        // category stays.
        for (const auto& [id, value] : *entries)
            if (const auto category = AppCategories::fromRawValue(value)) out.assigned[id] = *category;
    }
    return out;
}

std::optional<StyleSettings> StyleSettings::decode(std::string_view text) {
    // Malformed text comes back as a discarded value instead of an exception. "{}" is enough to
    // get the defaults, while "null" or "[]" parses and is then refused by fromJson().
    const auto parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    return fromJson(parsed);
}

} // namespace sorvane::core
