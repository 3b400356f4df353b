#pragma once
// The history of finished transcripts, newest first, kept in "history.json" in the data folder: adding,
// correcting, deleting and clearing entries (each change rewrites the whole file), pruning by the
// retention setting, searching, and the home page's figures. The application prunes it again
// whenever the retention setting changes.

#include "app/stores/AppSettings.h"
#include "app/stores/DataStore.h"
#include "core/history/HistoryEntry.h"
#include "core/history/HistoryStats.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unicode/locid.h>
#include <vector>

namespace sorvane::app {

class HistoryStore : public DataStore {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)

public:
    // Without a directory the data home (AppPaths::home) is used. Creates the directory (0700), loads the
    // file, then prunes. Searches compare under locale.
    explicit HistoryStore(AppSettings& settings,
                          std::optional<std::filesystem::path> directory = std::nullopt,
                          const icu::Locale& locale = icu::Locale::getDefault(), QObject* parent = nullptr);

    const std::vector<core::HistoryEntry>& entries() const { return entries_; }
    int count() const { return static_cast<int>(entries_.size()); }

    // Records a transcript at the front, unless the retention is off or the text is empty. Does not prune.
    void add(const std::string& text, std::int64_t durationMs, std::optional<std::string> appName);
    // Replaces the text of the entry with the id; an unknown id or an empty text changes nothing.
    void update(const core::Uuid& id, const std::string& text);
    // Removes the entry with the id (saving, and announcing entriesRemoved, even when there is none).
    void remove(const core::Uuid& id);
    void clear();
    // Removes the entries the retention setting no longer keeps; writes only when one went.
    void prune();
    // The entries whose text or application name contains the query (trimmed of spaces and tabs), ignoring
    // case; all of them for an empty query. In stored order.
    std::vector<core::HistoryEntry> search(const std::string& query) const;

    std::int64_t totalWords() const { return core::HistoryStats::totalWords(entries_); }
    core::WeekStats weekStats(core::Date now = core::Date::now()) const {
        return core::HistoryStats::weekStats(entries_, now);
    }

signals:
    void entriesChanged();
    // After delete and clear: the removed entries and whether everything was cleared.
    void entriesRemoved(const std::vector<sorvane::core::HistoryEntry>& removed, bool cleared);

private:
    void changed();

    AppSettings& settings_;
    icu::Locale locale_;
    std::vector<core::HistoryEntry> entries_;
};

} // namespace sorvane::app
