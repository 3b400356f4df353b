/*
 * Reads version changes from two sources: the JSON list and the HTML of release notes. load reads
 * a whole file and hands the parsed value to decode, which is all or nothing: one malformed entry
 * rejects the list. bullets cuts the HTML by plain text search rather than with a parser, then
 * strips tags, decodes entities and trims, in that order.
 */
#include "core/update/Changelog.h"

#include "text/Utf8.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sorvane::core {

namespace {

// Deletes every match of "<[^>]+>": a "<", at least one character other than ">", then ">".
std::string withoutTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            // An empty pair of angle brackets, or a "<" with no ">" after it, is not a tag and
            // stays as text: "1 < 2" comes out unchanged.
            const auto close = text.find('>', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                i = close + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Continues after the inserted text, so a replacement is not scanned again.
        at += to.size();
    }
}

} // namespace

std::optional<Changelog> Changelog::decode(const nlohmann::json& json) {
    if (!json.is_array()) return std::nullopt;
    Changelog log;
    for (const auto& item : json) {
        if (!item.is_object()) return std::nullopt;
        const auto version = item.find("version");
        // Other members are ignored, and an empty "changes" array is accepted.
        const auto changes = item.find("changes");
        if (version == item.end() || !version->is_string()) return std::nullopt;
        if (changes == item.end() || !changes->is_array()) return std::nullopt;
        Entry entry{version->get<std::string>(), {}};
        for (const auto& change : *changes) {
            if (!change.is_string()) return std::nullopt;
            entry.changes.push_back(change.get<std::string>());
        }
        log.entries.push_back(std::move(entry));
    }
    return log;
}

std::optional<Changelog> Changelog::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return std::nullopt;
    const auto json = nlohmann::json::parse(contents.str(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return std::nullopt;
    return decode(json);
}

std::optional<std::vector<std::string>> Changelog::changes(std::string_view version) const {
    for (const auto& entry : entries)
        if (entry.version == version) return entry.changes;
    return std::nullopt;
}

std::vector<std::string> Changelog::bullets(std::string_view releaseNotes) {
    static constexpr std::string_view open = "<li>";
    static constexpr std::string_view close = "</li>";
    std::vector<std::string> out;
    auto start = releaseNotes.find(open);
    while (start != std::string_view::npos) {
        const auto pieceBegin = start + open.size();
        const auto next = releaseNotes.find(open, pieceBegin);
        // A piece ends at the next opening tag or at its own closing tag, whichever comes first,
        // so an item that is not closed still ends where the next one begins.
        auto piece = releaseNotes.substr(pieceBegin, next == std::string_view::npos ? std::string_view::npos
                                                                                    : next - pieceBegin);
        if (const auto end = piece.find(close); end != std::string_view::npos) piece = piece.substr(0, end);
        auto text = withoutTags(piece);
        replaceAll(text, "&lt;", "<");
        replaceAll(text, "&gt;", ">");
        replaceAll(text, "&quot;", "\"");
        replaceAll(text, "&#39;", "'");
        // The ampersand comes last: "&amp;lt;" has to end as the text "&lt;", and decoding "&amp;"
        // first would turn it into "<". Tags are already gone, so a decoded "<" is not taken for
        // one.
        replaceAll(text, "&amp;", "&");
        text = text::Utf8::trimmedWhitespace(text);
        if (!text.empty()) out.push_back(std::move(text));
        start = next;
    }
    return out;
}

} // namespace sorvane::core
