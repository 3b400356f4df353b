/*
 * Writes JSON values as indented text and parses text back into them, with failures to parse
 * thrown as DecodingError. prettyPrinted starts appendValue at depth 0; it calls itself for nested
 * values and passes keys and strings to appendQuoted. Everything is appended to one output string.
 */
#include "core/base/JsonFiles.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <unicode/utf8.h>

namespace sorvane::core::JsonFiles {

// Copies unchanged bytes in runs: whatever lies before `run` has already been handled. For a/b it
// flushes "a", adds "\/", moves run to 2, and the last flush adds "b".
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    std::int32_t run = 0; // start of the bytes copied as they are
    const auto flush = [&](std::int32_t end) {
        out.append(text.data() + run, static_cast<std::size_t>(end - run));
    };
    while (i < length) {
        const std::uint8_t byte = bytes[i];
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\' && byte != '/') {
            ++i;
            continue;
        }
        const std::int32_t start = i;
        UChar32 c;
        // Moves i past the whole sequence and gives a negative c when it is ill-formed.
        U8_NEXT(bytes, i, length, c);
        if (c >= 0x80) continue; // valid UTF-8 beyond ASCII stays in the run
        flush(start);
        // The run restarts after the character, so its original bytes are not copied as well.
        run = i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0) {
                out += "\xEF\xBF\xBD"; // U+FFFD for a byte that is not UTF-8
            } else {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                out += buffer;
            }
        }
    }
    flush(length);
    out += '"';
}

namespace {

void appendValue(std::string& out, const nlohmann::json& value, int depth) {
    // Members sit one level deeper than the closing bracket: at depth 1 they get 4 blanks and the
    // bracket 2.
    const std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string closing(static_cast<std::size_t>(depth) * 2, ' ');
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (const auto& [key, item] : value.items()) { // nlohmann's object keeps keys sorted
            // The comma goes before each member but the first, so none trails the last.
            if (!first) out += ",\n";
            first = false;
            out += indent;
            appendQuoted(out, key);
            out += " : ";
            appendValue(out, item, depth + 1);
        }
        out += '\n' + closing + '}';
        return;
    }
    case nlohmann::json::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ",\n";
            first = false;
            out += indent;
            appendValue(out, item, depth + 1);
        }
        out += '\n' + closing + ']';
        return;
    }
    case nlohmann::json::value_t::string:
        appendQuoted(out, value.get_ref<const std::string&>());
        return;
    default:
        out += value.dump(); // numbers (shortest round-trip form), booleans, null
        return;
    }
}

} // namespace

std::string prettyPrinted(const nlohmann::json& value) {
    std::string out;
    appendValue(out, value, 0);
    return out;
}

std::string largerThan(std::uintmax_t maxBytes) {
    // The shift divides by 1048576 and rounds down: 33554432 bytes give 32, and a limit below 1 MB
    // would read as 0.
    return "it is larger than " + std::to_string(maxBytes >> 20) + " MB";
}

void rejectNul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) throw DecodingError("not JSON: a NUL byte in the text");
}

nlohmann::json parse(std::string_view text) {
    // Has to run before the parser, which would take a NUL for the end of the text.
    rejectNul(text);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // decodeOrSetAside sets a file aside on DecodingError, so nlohmann's own exceptions are
        // turned into that type.
        throw DecodingError(std::string("not JSON: ") + e.what());
    }
}

} // namespace sorvane::core::JsonFiles
