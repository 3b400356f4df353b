#include "core/history/HistoryJournal.h"

#include "core/base/JsonFiles.h"
#include "core/settings/StoredValue.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace sorvane::core::HistoryJournal {

namespace {

std::string hex(std::uint64_t value) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

std::string idLine(const char* key, const Uuid& id) {
    return std::string("{\"") + key + "\":\"" + id.string() + "\"}\n";
}

Uuid idOf(const nlohmann::json& value) {
    if (!value.is_string()) throw DecodingError("an id is not a string");
    const auto id = Uuid::parse(value.get_ref<const std::string&>());
    if (!id) throw DecodingError("an id is not a UUID");
    return *id;
}

bool names(const nlohmann::json& header, const Signature& onto) {
    const auto& file = header.at("onto");
    return file.at("bytes").get<std::uint64_t>() == onto.bytes &&
           file.at("fnv1a").get<std::string>() == hex(onto.hash);
}

// Applies changes to the entries, finding entries by id through an index built on first need (a
// journal of corrections and deletions over a million entries would otherwise scan them all each time).
class Changes {
public:
    explicit Changes(HistoryEntries& entries) : entries_(entries) {}

    void apply(const nlohmann::json& change, Replay& replay) {
        if (!change.is_object() || change.size() != 1) throw DecodingError("a change is not one key");
        const auto only = change.begin();
        const std::string& kind = only.key();
        const nlohmann::json& value = only.value();
        if (kind != "add") replay.onlyAdditions = false;
        if (kind == "add") {
            auto decoded = HistoryFile::decode("[" + value.dump() + "]").entries;
            if (decoded.size() != 1) throw DecodingError("an added entry is not one entry");
            entries_.push_front(std::move(decoded.front()));
            index_.reset();
        } else if (kind == "update") {
            const auto& text = value.at("text");
            if (!text.is_string()) throw DecodingError("an updated text is not a string");
            if (auto* entry = find(idOf(value.at("id")))) entry->text = text.get<std::string>();
        } else if (kind == "remove") {
            const Uuid id = idOf(value);
            if (find(id)) {
                std::erase_if(entries_, [&](const HistoryEntry& e) { return e.id == id; });
                index_.reset();
            }
        } else if (kind == "pruneBefore") {
            const auto cutoff =
                value.is_string() ? Date::fromIso8601(value.get<std::string>()) : std::nullopt;
            if (!cutoff) throw DecodingError("a pruning date is not an ISO 8601 date");
            std::erase_if(entries_, [&](const HistoryEntry& e) { return e.date < *cutoff; });
            index_.reset();
        } else if (kind == "clear") {
            entries_.clear();
            index_.reset();
        } else {
            throw DecodingError("an unknown change \"" + kind + "\"");
        }
    }

private:
    HistoryEntry* find(const Uuid& id) {
        if (!index_) {
            index_.emplace();
            index_->reserve(entries_.size());
            for (std::size_t i = 0; i < entries_.size(); ++i)
                index_->emplace(entries_[i].id, i);
        }
        const auto found = index_->find(id);
        return found == index_->end() ? nullptr : &entries_[found->second];
    }

    HistoryEntries& entries_;
    std::optional<std::unordered_map<Uuid, std::size_t>> index_;
};

} // namespace

Signature Signature::of(std::string_view contents) {
    Signature signature;
    signature.add(contents);
    return signature;
}

void Signature::add(std::string_view piece) {
    bytes += piece.size();
    for (const char c : piece) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
}

std::string header(const Signature& onto) {
    return "{\"historyJournal\":1,\"onto\":{\"bytes\":" + std::to_string(onto.bytes) + ",\"fnv1a\":\"" +
           hex(onto.hash) + "\"}}\n";
}

std::string added(const HistoryEntry& entry) {
    std::string line = "{\"add\":";
    HistoryFile::appendEncoded(line, entry);
    line += "}\n";
    return line;
}

std::string updated(const Uuid& id, std::string_view text) {
    std::string line = "{\"update\":{\"id\":\"" + id.string() + "\",\"text\":";
    JsonFiles::appendQuoted(line, text);
    line += "}}\n";
    return line;
}

std::string removed(const Uuid& id) {
    return idLine("remove", id);
}

std::string prunedBefore(Date cutoff) {
    return "{\"pruneBefore\":\"" + cutoff.iso8601() + "\"}\n";
}

std::string cleared() {
    return "{\"clear\":true}\n";
}

Replay replay(std::string_view text, const std::optional<Signature>& onto, HistoryEntries& entries) {
    Replay replay;
    if (text.empty()) {
        replay.applies = true;
        return replay;
    }
    Changes changes(entries);
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            replay.cutShort = true;
            break;
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        try {
            // No line the journal writes nests deeper than two; a deeper one would only cost stack.
            if (StoredValue::nestingDepth(line, 8) > 4) throw DecodingError("a change is nested too deeply");
            const nlohmann::json json = JsonFiles::parse(line);
            if (first) {
                first = false;
                if (!json.is_object() || json.value("historyJournal", 0) != 1)
                    throw DecodingError("the journal has no header");
                replay.applies = !onto || names(json, *onto);
                if (!replay.applies) return replay;
                continue;
            }
            changes.apply(json, replay);
            ++replay.changes;
        } catch (const DecodingError& e) {
            replay.damaged = true;
            replay.reason = e.what();
            return replay;
        } catch (const nlohmann::json::exception& e) {
            replay.damaged = true;
            replay.reason = std::string("a change has the wrong form: ") + e.what();
            return replay;
        }
    }
    // A journal cut short in its header applies to nothing yet.
    if (first) replay.applies = true;
    return replay;
}

} // namespace sorvane::core::HistoryJournal
