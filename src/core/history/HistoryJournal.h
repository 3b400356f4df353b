#pragma once
// The changes made to a large history since its file ("history.json") was last written, kept beside it
// in "history.journal", so that adding a dictation writes one short line whatever the history's size.
// The first line names the file the journal applies to (its length and FNV-1a hash); each further line
// is one change as a JSON object, appended as it is made. Loading replays the lines over the file; a
// journal that names another file (the file was rewritten with its changes, and a crash came before
// the journal was removed) is not replayed.

#include "core/base/Date.h"
#include "core/base/Uuid.h"
#include "core/history/HistoryEntry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvane::core::HistoryJournal {

// What names a history file's contents: its length and FNV-1a (64-bit) hash. A missing file is empty.
struct Signature {
    std::uint64_t bytes = 0;
    std::uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a of nothing

    static Signature of(std::string_view contents);
    // Takes in the next piece of the contents.
    void add(std::string_view piece);
    bool operator==(const Signature&) const = default;
};

// The lines of the journal, each ending with "\n".
std::string header(const Signature& onto);    // {"historyJournal":1,"onto":{"bytes":…,"fnv1a":"…"}}
std::string added(const HistoryEntry& entry); // {"add":{the entry as the file writes it}}
std::string updated(const Uuid& id, std::string_view text); // {"update":{"id":…,"text":…}}
std::string removed(const Uuid& id);                        // {"remove":"…"}
std::string prunedBefore(Date cutoff);                      // {"pruneBefore":"…"}: entries dated before go
std::string cleared();                                      // {"clear":true}

struct Replay {
    bool applies = false;      // the header names the file given (or none was asked): the lines were replayed
    std::size_t changes = 0;   // lines replayed
    bool onlyAdditions = true; // every line replayed added an entry
    bool cutShort = false;     // the last line has no end (its write was interrupted): left out
    bool damaged = false;      // a line does not decode: it and the lines after it are left out
    std::string reason;        // why it is damaged
};

// Replays the journal's text over entries (newest first) when its header names `onto`, or in any case
// when onto is none (the file it applied to is lost, so nothing in entries can repeat it). Added
// entries go to the front, in order.
Replay replay(std::string_view text, const std::optional<Signature>& onto, HistoryEntries& entries);

} // namespace sorvane::core::HistoryJournal
