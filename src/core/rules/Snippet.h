#pragma once
// One snippet: a spoken cue of two or more words and the text it expands to.

#include "core/base/JsonFiles.h"
#include "core/base/Uuid.h"

#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

namespace sorvane::core {

struct Snippet {
    Uuid id = Uuid::random();
    std::string cue;       // UTF-8, what the user says
    std::string expansion; // UTF-8, what is written; may span several lines

    bool operator==(const Snippet&) const = default;

    // {"cue", "expansion", "id"}.
    nlohmann::json toJson() const;
    // Every key required with its type; throws RulesDecodingError otherwise. Other keys are ignored.
    static Snippet fromJson(const nlohmann::json& json);
};

// A document that is not the JSON form of the rules (or of the learned corrections).
class RulesDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace JsonFields {
// The value of a required key of an object, checked for its type; throws RulesDecodingError.
const std::string& string(const nlohmann::json& object, const char* key);
const nlohmann::json& array(const nlohmann::json& object, const char* key);
double number(const nlohmann::json& object, const char* key);
Uuid uuid(const nlohmann::json& object, const char* key);
// The JSON document in text; throws RulesDecodingError when it is not JSON.
nlohmann::json parse(std::string_view text);
// A stored document decoded with T::decode: empty data when the file is missing; an undecodable file
// is set aside (never overwritten) and empty data is used.
template <typename T>
T loadOrSetAside(const std::filesystem::path& file) {
    const auto text = JsonFiles::read(file);
    if (!text) return {};
    try {
        return T::decode(*text);
    } catch (const RulesDecodingError&) {
        JsonFiles::setAside(file);
        return {};
    }
}
} // namespace JsonFields

} // namespace sorvane::core
