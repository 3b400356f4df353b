/*
 * Converts a dictionary entry to JSON and back, leaving the checks for missing keys and wrong
 * types to JsonFields.
 */
#include "core/rules/DictionaryEntry.h"

#include "core/rules/Snippet.h"

#include <nlohmann/json.hpp>

namespace sorvane::core {

nlohmann::json DictionaryEntry::toJson() const {
    return {{"id", id.string()}, {"word", word}, {"soundsLike", soundsLike}};
}

DictionaryEntry DictionaryEntry::fromJson(const nlohmann::json& json) {
    DictionaryEntry entry;
    entry.id = JsonFields::uuid(json, "id");
    entry.word = JsonFields::string(json, "word");
    // JsonFields::array vouches for the array but not its elements, hence the check on each one.
    // An empty list is accepted.
    for (const auto& variant : JsonFields::array(json, "soundsLike")) {
        if (!variant.is_string())
            throw RulesDecodingError("\"soundsLike\" holds a value that is not a string");
        entry.soundsLike.push_back(variant.get<std::string>());
    }
    return entry;
}

} // namespace sorvane::core
