#pragma once
// One finished transcript in the history, and the history file ("history.json"): a compact JSON array
// of entries, newest first, with ISO 8601 dates in whole seconds.

#include "core/base/Date.h"
#include "core/base/JsonFiles.h"
#include "core/base/Uuid.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::core {

struct HistoryEntry {
    Uuid id = Uuid::random();
    Date date;
    std::string text; // UTF-8, as inserted or as later corrected
    std::int64_t durationMs = 0;
    std::optional<std::string> appName;

    // The runs of characters that are not white space (Unicode White_Space) in text.
    int wordCount() const;

    bool operator==(const HistoryEntry&) const = default;
};

// The runs of characters that are not white space in UTF-8 text.
int wordCount(std::string_view utf8);

// Entries newest first; a deque, so that a new one goes to the front without moving the others.
using HistoryEntries = std::deque<HistoryEntry>;

struct HistoryFile {
    HistoryEntries entries; // newest first

    bool operator==(const HistoryFile&) const = default;

    // [{"id", "date", "text", "durationMs", "appName" (only when there is one)}, …], compact.
    std::string encoded() const { return encode(entries); }
    static std::string encode(const HistoryEntries& entries);
    // Appends one entry's object as encode writes it.
    static void appendEncoded(std::string& out, const HistoryEntry& entry);
    // Reads the file form: every key but "appName" required with its type, ids in either case, dates in
    // exactly the written form, durations whole numbers; other keys ignored. Throws DecodingError.
    static HistoryFile decode(std::string_view text);
    // The same, reading the text piece by piece (JsonFiles::decodeOrSetAside).
    static HistoryFile decode(const JsonFiles::Pieces& pieces);
};

} // namespace sorvane::core
