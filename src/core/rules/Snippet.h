#pragma once
// One snippet: a spoken cue of two or more words and the text it expands to.

#include "core/base/JsonFiles.h"
#include "core/base/Uuid.h"

#include <nlohmann/json_fwd.hpp>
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
class RulesDecodingError : public DecodingError {
public:
    using DecodingError::DecodingError;
};

namespace JsonFields {
// The value of a required key of an object, checked for its type; throws RulesDecodingError.
const std::string& string(const nlohmann::json& object, const char* key);
const nlohmann::json& array(const nlohmann::json& object, const char* key);
double number(const nlohmann::json& object, const char* key);
Uuid uuid(const nlohmann::json& object, const char* key);
// The JSON document that is the whole text; throws RulesDecodingError when it is not.
nlohmann::json parse(std::string_view text);
} // namespace JsonFields

} // namespace sorvane::core
