/*
 * Reads and writes one setting as JSON text. decode measures the nesting before it parses, and
 * takes text that does not parse as a plain string.
 */
#include "core/settings/StoredValue.h"

#include "core/base/JsonFiles.h"

namespace sorvane::core::StoredValue {

// Brackets inside strings are not counted, and the scan stops once the limit is passed: with limit
// 2, "[[[[" returns 3, not 4.
std::size_t nestingDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> decode(std::string_view text) {
    if (nestingDepth(text) > maxDepth) return std::nullopt;
    try {
        return JsonFiles::parse(text);
    } catch (const DecodingError&) {
        return nlohmann::json(std::string(text)); // written by hand, without the quotes of JSON text
    }
}

std::string encode(const nlohmann::json& value) {
    // Indent -1 keeps the text on one line. With replace, invalid UTF-8 becomes U+FFFD, where the
    // default handler would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace sorvane::core::StoredValue
