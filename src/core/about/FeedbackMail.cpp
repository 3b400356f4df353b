/*
 * Builds the feedback link from four system facts and extracts the distribution's name from
 * os-release text. SystemInfo::from fills gaps with "unknown", so subject and body can join the
 * strings without checks, and url encodes both results. prettyName is independent of these and
 * yields a value of the kind from takes as osPrettyName.
 */
#include "core/about/FeedbackMail.h"

#include "text/Utf8.h"

#include <nlohmann/json.hpp>

namespace sorvane::core::FeedbackMail {

namespace {

// A string that is present is returned as it stands, untrimmed, unlike in fact.
std::string infoString(const nlohmann::json* info, const char* key) {
    if (info && info->is_object()) {
        const auto it = info->find(key);
        if (it != info->end() && it->is_string()) return it->get<std::string>();
    }
    return "unknown";
}

std::string fact(const std::optional<std::string>& value) {
    if (!value) return "unknown";
    auto trimmed = text::Utf8::trimmedWhitespace(*value);
    return trimmed.empty() ? "unknown" : trimmed;
}

// The value of one os-release assignment: quotes removed, backslash escapes resolved inside double
// quotes, as the shell would read it.
std::string unquoted(std::string_view value) {
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Inside double quotes a backslash escapes just these four characters: "a\$b\n" gives
        // a$b\n, with the second backslash kept.
        const bool escapable =
            i + 1 < value.size() && std::string_view("$\"\\`").find(value[i + 1]) != std::string_view::npos;
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                out += c;
        } else if (quote == '"') {
            if (c == '"')
                quote = 0;
            else if (c == '\\' && escapable)
                out += value[++i];
            else
                out += c;
        } else if (c == '"' || c == '\'') {
            // A quote may open in the middle of a value, so a"b c"d gives ab cd. One left open
            // runs to the end.
            quote = c;
        } else if (c == '\\' && i + 1 < value.size()) {
            // Outside quotes a backslash yields whatever character follows; at the very end it is
            // kept.
            out += value[++i];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

SystemInfo SystemInfo::from(const nlohmann::json* info, const std::optional<std::string>& osPrettyName,
                            const std::optional<std::string>& productName) {
    return {infoString(info, "CFBundleShortVersionString"), infoString(info, "CFBundleVersion"),
            fact(osPrettyName), fact(productName)};
}

// Works on bytes, so one character of UTF-8 can give several groups: ü becomes %C3%BC. A space
// becomes %20 and a line break %0A.
std::string percentEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        if (unreserved.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // char may be signed, and a byte such as 0xC3 would then give a negative index. As
            // unsigned it splits into 12 and 3, hence "C3".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

std::string subject(const SystemInfo& info) {
    return "Sorvane feedback (" + info.appVersion + ")";
}

std::string body(const SystemInfo& info) {
    return "What happened, and what did you expect?\n\n\n\n---\nSorvane " + info.appVersion + " (" +
           info.build + ")\n" + info.osVersion + "\n" + info.machineModel;
}

std::string url(const SystemInfo& info) {
    // The address goes in unencoded so that its @ survives.
    return "mailto:" + std::string(address) + "?subject=" + percentEncoded(subject(info)) +
           "&body=" + percentEncoded(body(info));
}

std::optional<std::string> prettyName(std::string_view osRelease) {
    static constexpr std::string_view key = "PRETTY_NAME=";
    std::optional<std::string> found;
    while (!osRelease.empty()) {
        const auto end = osRelease.find('\n');
        auto line = osRelease.substr(0, end);
        // npos + 1 wraps to 0, so without the first case a last line with no newline would be read
        // again forever.
        osRelease = end == std::string_view::npos ? std::string_view() : osRelease.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.starts_with(key)) found = unquoted(line.substr(key.size())); // the last assignment wins
    }
    // An empty last assignment gives none even if an earlier one had a value.
    if (!found || found->empty()) return std::nullopt;
    return found;
}

} // namespace sorvane::core::FeedbackMail
