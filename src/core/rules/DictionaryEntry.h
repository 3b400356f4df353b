#pragma once
// One word of the user's dictionary: the spelling to write and what the recogniser writes instead.

#include "core/base/Uuid.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace sorvane::core {

struct DictionaryEntry {
    Uuid id = Uuid::random();
    std::string word;                    // UTF-8, the spelling to write
    std::vector<std::string> soundsLike; // UTF-8 variants the recogniser writes instead

    bool operator==(const DictionaryEntry&) const = default;

    // {"id", "soundsLike", "word"}.
    nlohmann::json toJson() const;
    // Every key required with its type; throws RulesDecodingError otherwise. Other keys are ignored.
    static DictionaryEntry fromJson(const nlohmann::json& json);
};

} // namespace sorvane::core
