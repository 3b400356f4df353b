#pragma once
// The text form a preference takes in a settings file that keeps only text (INI): the value's JSON
// text, read back strictly but forgivingly. A text that is not JSON (written by hand) reads as the
// text itself; a value nested deeper than any preference reads as absent, so a planted or damaged
// file cannot exhaust the stack of whatever later writes or prints the value.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::core::StoredValue {

// The deepest nesting of arrays and objects a stored preference may have.
inline constexpr std::size_t maxDepth = 64;

// The deepest nesting of arrays and objects in a JSON text (brackets inside strings do not count); it
// stops counting past `limit`.
std::size_t nestingDepth(std::string_view text, std::size_t limit = maxDepth);

// The value of a stored text; none when it nests deeper than maxDepth.
std::optional<nlohmann::json> decode(std::string_view text);
// The stored text of a value: its compact JSON text (invalid UTF-8 becomes U+FFFD).
std::string encode(const nlohmann::json& value);

} // namespace sorvane::core::StoredValue
