#include "app/stores/HistoryStore.h"

#include "core/base/DataFiles.h"
#include "core/history/HistorySearch.h"
#include "core/settings/AppPaths.h"

#include <algorithm>
#include <iterator>

namespace sorvane::app {

namespace fs = std::filesystem;
using core::HistoryEntry;

namespace {

fs::path folder(const std::optional<fs::path>& directory) {
    const fs::path dir = directory.value_or(core::AppPaths::home());
    try {
        core::DataFiles::createFolders(dir);
    } catch (const fs::filesystem_error&) {
        // Loading finds nothing and saving reports the failure.
    }
    return dir;
}

} // namespace

HistoryStore::HistoryStore(AppSettings& settings, std::optional<fs::path> directory,
                           const icu::Locale& locale, QObject* parent)
    : DataStore(folder(directory) / "history.json", parent), settings_(settings), locale_(locale) {
    entries_ = load<core::HistoryFile>().entries;
    prune();
}

void HistoryStore::changed() {
    // Write failures leave the list as it is; `problem` says why the file is behind.
    save([this](const fs::path& file) {
        core::DataFiles::writeAtomically(file, core::HistoryFile{entries_}.encoded());
    });
    emit entriesChanged();
}

void HistoryStore::add(const std::string& text, std::int64_t durationMs, std::optional<std::string> appName) {
    if (settings_.historyRetention() == core::HistoryRetention::off || text.empty()) return;
    entries_.insert(entries_.begin(), HistoryEntry{core::Uuid::random(), core::Date::now(), text, durationMs,
                                                   std::move(appName)});
    changed();
}

void HistoryStore::update(const core::Uuid& id, const std::string& text) {
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const HistoryEntry& e) { return e.id == id; });
    if (found == entries_.end() || text.empty()) return;
    found->text = text;
    changed();
}

void HistoryStore::remove(const core::Uuid& id) {
    std::vector<HistoryEntry> removed;
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(removed),
                 [&](const HistoryEntry& e) { return e.id == id; });
    std::erase_if(entries_, [&](const HistoryEntry& e) { return e.id == id; });
    changed();
    emit entriesRemoved(removed, false);
}

void HistoryStore::clear() {
    std::vector<HistoryEntry> removed = std::move(entries_);
    entries_.clear();
    changed();
    emit entriesRemoved(removed, true);
}

void HistoryStore::prune() {
    if (core::HistoryStats::prune(entries_, settings_.historyRetention(), core::Date::now())) changed();
}

std::vector<HistoryEntry> HistoryStore::search(const std::string& query) const {
    const core::HistorySearch search(query, locale_);
    if (search.matchesEverything()) return entries_;
    std::vector<HistoryEntry> found;
    for (const auto& e : entries_)
        if (search.matches(e.text) || (e.appName && search.matches(*e.appName))) found.push_back(e);
    return found;
}

} // namespace sorvane::app
