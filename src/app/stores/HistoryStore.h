#pragma once
// The history of finished transcripts, newest first, kept in "history.json" in the data folder: adding,
// correcting, deleting and clearing entries, pruning by the retention setting, searching, and the home
// page's figures. The application prunes it again whenever the retention setting changes.
//
// The disk is only touched on a thread of the store's own, so neither a large history nor a slow disk
// holds up the interface or a dictation: the file loads there after the store is made (`loading` until
// it is in; entries added meanwhile stay in front of it), and changes are saved there in the order they
// were made, those that come while a save runs together in the next one. A small history is rewritten
// whole; a large one gets each change appended to "history.journal" (HistoryJournal), which the next
// launch folds into the file when it has grown. A change that erases a text (a deletion, a correction,
// pruning) folds the journal into the file on the store's thread right after, so the text leaves the
// disk at once. Destroying the store waits for the saves still to do.

#include "app/stores/AppSettings.h"
#include "app/stores/DataStore.h"
#include "core/history/HistoryEntry.h"
#include "core/history/HistoryStats.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unicode/locid.h>
#include <vector>

namespace sorvane::app {

class HistoryStore : public DataStore {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    struct Options {
        // Up to this many entries every change rewrites the file; past it changes go to the journal.
        std::size_t rewriteUpTo = 4096;
        // Called on the store's thread before the file is loaded and before each save (tests hold the
        // thread there to see what happens meanwhile).
        std::function<void()> beforeLoad;
        std::function<void()> beforeSave;
    };

    // Without a directory the data home (AppPaths::home) is used. Creates the directory (0700) and
    // starts loading the file; prunes once it is loaded. Searches compare under locale.
    explicit HistoryStore(AppSettings& settings,
                          std::optional<std::filesystem::path> directory = std::nullopt,
                          const icu::Locale& locale = icu::Locale::getDefault(), QObject* parent = nullptr);
    HistoryStore(AppSettings& settings, std::optional<std::filesystem::path> directory,
                 const icu::Locale& locale, Options options, QObject* parent = nullptr);
    // Waits for the load and the saves still to do.
    ~HistoryStore() override;

    // Whether the file is still being loaded (its entries are not in entries() yet).
    bool loading() const { return loading_; }
    const core::HistoryEntries& entries() const { return entries_; }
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
    // The same as positions in entries(); none for an empty query (every entry matches).
    std::optional<std::vector<std::size_t>> matching(const std::string& query) const;
    // The same for a query typed after `earlier`, whose matches in the same entries() are `found`: a
    // query that contains the earlier one is looked for among those only (typing on narrows the list).
    std::optional<std::vector<std::size_t>> matching(const std::string& query, const std::string& earlier,
                                                     const std::vector<std::size_t>& found) const;
    // Whether every entry the query matches is matched by the earlier query too.
    bool narrows(const std::string& query, const std::string& earlier) const;

    // Kept up to date with each change, so neither reads the whole history.
    std::int64_t totalWords() const { return totals_.words; }
    core::WeekStats weekStats(core::Date now = core::Date::now()) const {
        return core::HistoryStats::weekStats(entries_, now, totals_);
    }

    // Blocks until the load and every change made so far are on disk (or failed to get there); the
    // loaded entries reach entries() when the event loop next runs.
    void waitForSaves();

signals:
    void entriesChanged();
    void loadingChanged();
    // After delete and clear: the removed entries and whether everything was cleared.
    void entriesRemoved(const std::vector<sorvane::core::HistoryEntry>& removed, bool cleared);

private:
    struct Disk;
    struct Loaded;

    void loadedFromDisk(std::shared_ptr<Loaded> loaded);
    // Saves a change: the whole history when it is small, else the journal line (and, for a change that
    // erases a text, the journal folded into the file after it).
    void saveChange(std::string journalLine, bool erases);
    void changed(std::string journalLine, bool erases);

    AppSettings& settings_;
    icu::Locale locale_;
    std::size_t rewriteUpTo_;
    core::HistoryEntries entries_;
    core::HistoryStats::Totals totals_;
    bool loading_ = true;
    std::string whileLoading_; // the journal lines of the changes made while loading
    std::unique_ptr<Disk> disk_;
};

} // namespace sorvane::app
