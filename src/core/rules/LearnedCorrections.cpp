#include "core/rules/LearnedCorrections.h"

#include "core/base/JsonFiles.h"
#include "core/rules/Snippet.h"
#include "text/Chars.h"
#include "text/Utf8.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace sorvane::core {

namespace {

std::string lowered(std::string_view utf8) {
    return text::Utf8::encode(text::Chars::lower(text::Utf8::decode(utf8)));
}

} // namespace

nlohmann::json LearnedCorrections::Entry::toJson() const {
    return {{"id", id.string()}, {"heard", heard}, {"written", written}, {"date", date.sinceReferenceDate}};
}

LearnedCorrections::Entry LearnedCorrections::Entry::fromJson(const nlohmann::json& json) {
    Entry entry;
    entry.id = JsonFields::uuid(json, "id");
    entry.heard = JsonFields::string(json, "heard");
    entry.written = JsonFields::string(json, "written");
    entry.date.sinceReferenceDate = JsonFields::number(json, "date");
    return entry;
}

// Only the heard side ignores case: after "github" to "GitHub" is forgotten, "Github" to "GitHub"
// is refused too, but "github" to "Github" can still be learned. These strings are saved in the
// file, so a change of form would stop stored pairs from matching.
std::string LearnedCorrections::forgottenKey(std::string_view heard, std::string_view written) {
    return lowered(heard) + " \xE2\x86\x92 " + std::string(written);
}

std::optional<LearnedCorrections::Entry> LearnedCorrections::record(const CorrectionFix& fix, Source,
                                                                    Date date) {
    // Tested before the erase, so a refused fix leaves an existing entry for the same heard words
    // in place.
    if (forgotten.count(forgottenKey(fix.heard, fix.written))) return std::nullopt;
    const std::string heardKey = lowered(fix.heard);
    // A later correction of the same words wins. The new entry goes to the end with a fresh id,
    // which keeps the list oldest first when dates are passed in order.
    std::erase_if(entries, [&](const Entry& e) { return lowered(e.heard) == heardKey; });
    Entry entry;
    entry.heard = fix.heard;
    entry.written = fix.written;
    entry.date = date;
    entries.push_back(entry);
    return entry;
}

void LearnedCorrections::remove(const Uuid& id) {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == id; });
    if (found == entries.end()) return;
    // The pair must be remembered before the erase, which invalidates found.
    forgotten.insert(forgottenKey(found->heard, found->written));
    std::erase_if(entries, [&](const Entry& e) { return e.id == id; });
}

std::vector<DictionaryEntry> LearnedCorrections::asDictionary() const {
    std::vector<DictionaryEntry> out;
    out.reserve(entries.size());
    for (const auto& e : entries)
        out.push_back({e.id, e.written, {e.heard}});
    return out;
}

nlohmann::json LearnedCorrections::toJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : entries)
        list.push_back(e.toJson());
    nlohmann::json pairs = nlohmann::json::array();
    // The set iterates in sorted order, so equal contents give the same array.
    for (const auto& pair : forgotten)
        pairs.push_back(pair);
    return {{"entries", std::move(list)}, {"forgotten", std::move(pairs)}};
}

LearnedCorrections LearnedCorrections::fromJson(const nlohmann::json& json) {
    LearnedCorrections learned;
    // Entries are taken as they stand: two for the same heard words both stay until record
    // replaces them. Repeated forgotten pairs merge in the set.
    for (const auto& item : JsonFields::array(json, "entries"))
        learned.entries.push_back(Entry::fromJson(item));
    for (const auto& pair : JsonFields::array(json, "forgotten")) {
        if (!pair.is_string()) throw RulesDecodingError("\"forgotten\" holds a value that is not a string");
        learned.forgotten.insert(pair.get<std::string>());
    }
    return learned;
}

std::string LearnedCorrections::encoded() const {
    return JsonFiles::prettyPrinted(toJson());
}

LearnedCorrections LearnedCorrections::decode(std::string_view text) {
    return fromJson(JsonFields::parse(text));
}

LearnedCorrections LearnedCorrections::read(const std::filesystem::path& file) {
    return decode(DataFiles::read(file, maxFileBytes));
}

LearnedCorrections LearnedCorrections::load(const std::filesystem::path& file) {
    JsonFiles::LoadReport ignored;
    return load(file, ignored);
}

LearnedCorrections LearnedCorrections::load(const std::filesystem::path& file,
                                            JsonFiles::LoadReport& report) {
    return JsonFiles::loadOrSetAside<LearnedCorrections>(file, report, maxFileBytes);
}

void LearnedCorrections::save(const std::filesystem::path& file) const {
    DataFiles::writeAtomically(file, encoded());
}

} // namespace sorvane::core
