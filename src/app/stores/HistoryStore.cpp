#include "app/stores/HistoryStore.h"

#include "core/base/DataFiles.h"
#include "core/history/HistoryJournal.h"
#include "core/history/HistorySearch.h"
#include "core/settings/AppPaths.h"
#include "platform/Log.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>

namespace sorvane::app {

namespace fs = std::filesystem;
namespace Journal = core::HistoryJournal;
using core::HistoryEntries;
using core::HistoryEntry;
using State = core::JsonFiles::LoadReport::State;

namespace {

// Runs while the base class is being initialized, before any member exists, so it uses only its
// argument. The path is returned even when the folder could not be made.
fs::path folder(const std::optional<fs::path>& directory) {
    const fs::path dir = directory.value_or(core::AppPaths::home());
    try {
        core::DataFiles::createFolders(dir);
    } catch (const fs::filesystem_error&) {
        // Loading finds nothing and saving reports the failure.
    }
    return dir;
}

bool isMissing(const std::error_code& code) {
    return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

// A history decoded as it is read piece by piece, the signature of its text taken on the way.
core::HistoryFile decodeSigning(const core::JsonFiles::Pieces& pieces, Journal::Signature& signature) {
    return core::HistoryFile::decode(core::JsonFiles::Pieces([&] {
        const auto piece = pieces();
        signature.add(piece);
        return piece;
    }));
}

void removeFile(const fs::path& file) {
    std::error_code error;
    if (!fs::remove(file, error) && error && !isMissing(error))
        throw fs::filesystem_error("couldn't remove", file, error);
}

} // namespace

// What the store's thread found on disk, handed to the main thread.
struct HistoryStore::Loaded {
    HistoryEntries entries;
    core::HistoryStats::Totals totals; // of entries
    core::JsonFiles::LoadReport report;
    fs::path journalKeptAs;    // a damaged journal was set aside under this name
    std::string journalDamage; // why
    std::optional<std::string> compactionFailure;
};

// The store's thread and what the main thread hands it: the load first, then saves in order.
struct HistoryStore::Disk {
    fs::path file;
    fs::path journal;
    Options hooks;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    // Guarded by mutex.
    bool loadPending = true;
    std::shared_ptr<const HistoryEntries> rewrite; // the whole history to write, superseding older lines
    std::string lines;                             // journal lines to append after it
    bool fold = false; // a journaled change erased a text: fold the journal into the file once written
    bool held = false; // the last save failed: the next change tries again (not a loop on a full disk)
    bool busy = false;
    bool stopping = false;
    // The store's thread's own.
    bool writable = true;    // the file could be read (or was not there): it may be replaced
    Journal::Signature base; // of the file as it is on disk
    std::thread thread;

    bool pending() const { return rewrite || !lines.empty() || fold; }

    void run(HistoryStore* store);
    std::shared_ptr<Loaded> load();
    std::optional<std::string> save(const std::shared_ptr<const HistoryEntries>& whole,
                                    std::string_view more);
    std::optional<std::string> foldJournal();
};

void HistoryStore::Disk::run(HistoryStore* store) {
    std::unique_lock lock(mutex);
    bool lastTry = false;
    for (;;) {
        wake.wait(lock, [&] { return loadPending || (pending() && !held) || stopping; });
        if (loadPending) {
            loadPending = false;
            busy = true;
            lock.unlock();
            auto loaded = load();
            loaded->totals =
                core::HistoryStats::totals(loaded->entries); // word counts: not on the main thread
            QMetaObject::invokeMethod(
                store, [store, loaded] { store->loadedFromDisk(loaded); }, Qt::QueuedConnection);
            lock.lock();
            busy = false;
            idle.notify_all();
            continue;
        }
        if (stopping && held && !lastTry) {
            held = false; // one more try of what failed before the store goes
            lastTry = true;
        }
        if (!pending() || held) {
            if (stopping) return;
            continue;
        }
        auto whole = std::exchange(rewrite, nullptr);
        std::string more = std::exchange(lines, {});
        const bool folding = std::exchange(fold, false) && !whole; // a rewrite leaves no journal
        busy = true;
        lock.unlock();
        auto failure = writable ? save(whole, more) : std::nullopt;
        if (writable && !failure && folding) failure = foldJournal();
        if (writable)
            QMetaObject::invokeMethod(
                store, [store, failure] { store->saved(failure); }, Qt::QueuedConnection);
        lock.lock();
        busy = false;
        if (failure) {
            held = true;
            if (!rewrite) { // a newer whole history supersedes what failed
                rewrite = whole;
                lines = more + lines;
            }
            fold = fold || folding;
        }
        idle.notify_all();
    }
}

std::shared_ptr<HistoryStore::Loaded> HistoryStore::Disk::load() {
    if (hooks.beforeLoad) hooks.beforeLoad();
    auto loaded = std::make_shared<Loaded>();
    auto& report = loaded->report;
    // Decoded as it is read, so a long history is never held twice; its signature taken on the way.
    base = {};
    const auto decode = [&](const core::JsonFiles::Pieces& pieces) { return decodeSigning(pieces, base); };
    loaded->entries =
        core::JsonFiles::decodeOrSetAside<core::HistoryFile>(file, report, std::nullopt, decode).entries;
    if (report.state != State::loaded) base = {}; // nothing there (any more): as an empty file
    writable = report.mayReplace();
    if (!writable) return loaded; // nothing is changed beside a file that could not be read

    std::string text;
    try {
        text = core::DataFiles::read(journal);
    } catch (const fs::filesystem_error& e) {
        if (isMissing(e.code())) return loaded;
        report = {State::unreadable, {}, "history.journal: " + e.code().message()};
        writable = false;
        return loaded;
    }
    // A history file set aside as damaged leaves nothing the journal could repeat.
    const auto onto = report.state == State::setAside ? std::nullopt : std::optional(base);
    const auto replay = Journal::replay(text, onto, loaded->entries);
    if (replay.damaged) {
        const auto keptAs = core::DataFiles::setAside(journal);
        if (!keptAs) {
            report = {State::unreadable, {}, "history.journal could not be set aside: " + replay.reason};
            writable = false;
            return loaded;
        }
        loaded->journalKeptAs = *keptAs;
        loaded->journalDamage = replay.reason;
    }
    // Folded into the file when it holds a deletion (whose text should not stay on disk), when it was
    // damaged or cut short, or when it has grown to an eighth of the file.
    const bool fold =
        replay.damaged || replay.cutShort || !replay.onlyAdditions || text.size() * 8 > base.bytes;
    try {
        if (!replay.applies)
            removeFile(journal); // the file was rewritten with these changes before the journal went
        else if (fold)
            loaded->compactionFailure = save(std::make_shared<const HistoryEntries>(loaded->entries), {});
    } catch (const fs::filesystem_error& e) {
        loaded->compactionFailure = e.code().message();
    }
    return loaded;
}

std::optional<std::string> HistoryStore::Disk::save(const std::shared_ptr<const HistoryEntries>& whole,
                                                    std::string_view more) {
    if (hooks.beforeSave) hooks.beforeSave();
    try {
        if (whole) {
            // The file first, then the journal: a crash between leaves a journal naming the old file,
            // which the next load does not replay.
            const std::string text = core::HistoryFile::encode(*whole);
            core::DataFiles::writeAtomically(file, text);
            base = Journal::Signature::of(text);
            removeFile(journal);
        }
        if (!more.empty()) core::DataFiles::append(journal, more, Journal::header(base));
    } catch (const fs::filesystem_error& e) {
        return e.code().message();
    }
    return std::nullopt;
}

// The file and its journal read back and written as one file, so that a text a change erased (a deleted
// or corrected dictation, pruned ones) leaves the disk now rather than at the next launch. Runs on the
// store's thread; a file that is not the one the journal was written for, or a journal that does not
// replay cleanly, is left as it is for the next launch to deal with.
std::optional<std::string> HistoryStore::Disk::foldJournal() {
    HistoryEntries entries;
    Journal::Signature onDisk; // a missing file reads as an empty one, as the journal's header has it
    try {
        try {
            core::DataFiles::Reader reader(file);
            entries = decodeSigning([&] { return reader.next(); }, onDisk).entries;
        } catch (const fs::filesystem_error& e) {
            if (!isMissing(e.code())) throw;
        }
        if (!(onDisk == base)) return std::nullopt;
        const auto replay = Journal::replay(core::DataFiles::read(journal), base, entries);
        if (!replay.applies || replay.damaged || replay.cutShort) return std::nullopt;
    } catch (const fs::filesystem_error& e) {
        return isMissing(e.code()) ? std::nullopt : std::optional(e.code().message());
    } catch (const std::exception&) {
        return std::nullopt; // a file that does not decode: the next launch sets it aside
    }
    return save(std::make_shared<const HistoryEntries>(std::move(entries)), {});
}

HistoryStore::HistoryStore(AppSettings& settings, std::optional<fs::path> directory,
                           const icu::Locale& locale, QObject* parent)
    : HistoryStore(settings, std::move(directory), locale, Options(), parent) {}

HistoryStore::HistoryStore(AppSettings& settings, std::optional<fs::path> directory,
                           const icu::Locale& locale, Options options, QObject* parent)
    : DataStore(folder(directory) / "history.json", parent), settings_(settings), locale_(locale),
      rewriteUpTo_(options.rewriteUpTo), disk_(std::make_unique<Disk>()) {
    disk_->file = url();
    disk_->journal = url().parent_path() / "history.journal";
    disk_->hooks = std::move(options);
    disk_->thread = std::thread([this] { disk_->run(this); });
}

HistoryStore::~HistoryStore() {
    {
        const std::lock_guard lock(disk_->mutex);
        disk_->stopping = true;
    }
    disk_->wake.notify_all();
    disk_->thread.join();
}

void HistoryStore::waitForSaves() {
    std::unique_lock lock(disk_->mutex);
    disk_->idle.wait(
        lock, [&] { return !disk_->busy && !disk_->loadPending && (disk_->held || !disk_->pending()); });
}

void HistoryStore::loadedFromDisk(std::shared_ptr<Loaded> loaded) {
    loadedAs(loaded->report);
    if (!loaded->journalKeptAs.empty())
        platform::systemLog("Sorvane: history.journal unreadable (" +
                            QString::fromStdString(loaded->journalDamage) + "), kept as " +
                            QString::fromStdString(loaded->journalKeptAs.filename().string()));
    if (loaded->compactionFailure) saved(loaded->compactionFailure);
    // The changes made while loading, replayed over what was loaded (they are in the journal already).
    totals_ = loaded->totals;
    if (!whileLoading_.empty()) {
        Journal::replay(Journal::header({}) + whileLoading_, std::nullopt, loaded->entries);
        totals_ = core::HistoryStats::totals(loaded->entries);
    }
    whileLoading_.clear();
    entries_ = std::move(loaded->entries);
    loading_ = false;
    emit loadingChanged();
    emit entriesChanged();
    prune();
}

void HistoryStore::saveChange(std::string journalLine, bool erases) {
    if (!loading_ && !loadReport().mayReplace()) return; // `problem` says why nothing is saved
    if (loading_) whileLoading_ += journalLine;
    {
        const std::lock_guard lock(disk_->mutex);
        if (!loading_ && entries_.size() <= rewriteUpTo_) {
            disk_->rewrite = std::make_shared<const HistoryEntries>(entries_);
            disk_->lines.clear();
        } else {
            disk_->lines += journalLine;
            disk_->fold = disk_->fold || erases;
        }
        disk_->held = false;
    }
    disk_->wake.notify_all();
}

void HistoryStore::changed(std::string journalLine, bool erases) {
    saveChange(std::move(journalLine), erases);
    emit entriesChanged();
}

void HistoryStore::add(const std::string& text, std::int64_t durationMs, std::optional<std::string> appName) {
    if (settings_.historyRetention() == core::HistoryRetention::off || text.empty()) return;
    entries_.push_front(
        HistoryEntry{core::Uuid::random(), core::Date::now(), text, durationMs, std::move(appName)});
    totals_.add(entries_.front());
    changed(Journal::added(entries_.front()), false);
}

void HistoryStore::update(const core::Uuid& id, const std::string& text) {
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const HistoryEntry& e) { return e.id == id; });
    if (found == entries_.end() || text.empty()) return;
    totals_.add(*found, -1);
    found->text = text;
    totals_.add(*found);
    changed(Journal::updated(id, text), true);
}

void HistoryStore::remove(const core::Uuid& entryId) {
    const core::Uuid id = entryId; // a copy: the caller's may be the entry's own, which goes below
    std::vector<HistoryEntry> removed;
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(removed),
                 [&](const HistoryEntry& e) { return e.id == id; });
    std::erase_if(entries_, [&](const HistoryEntry& e) { return e.id == id; });
    for (const auto& e : removed)
        totals_.add(e, -1);
    changed(Journal::removed(id), true);
    emit entriesRemoved(removed, false);
}

void HistoryStore::clear() {
    std::vector<HistoryEntry> removed(std::make_move_iterator(entries_.begin()),
                                      std::make_move_iterator(entries_.end()));
    entries_.clear();
    totals_ = {};
    changed(Journal::cleared(), true);
    emit entriesRemoved(removed, true);
}

void HistoryStore::prune() {
    if (loading_) return; // once loaded
    const auto kept = core::HistoryRetentions::keptSeconds(settings_.historyRetention());
    const core::Date now = core::Date::now();
    core::HistoryStats::Totals removed;
    if (!core::HistoryStats::prune(entries_, settings_.historyRetention(), now, &removed)) return;
    totals_.words -= removed.words;
    totals_.durationMs -= removed.durationMs;
    changed(Journal::prunedBefore(now.adding(-kept.value_or(0))), true);
}

namespace {

// The positions among `count` candidates (candidate(i) gives each one's position) whose entry the search
// matches, in order. A long history is searched in slices on the cores the process may use, each slice's
// finds kept apart and joined in order: a keystroke over a million entries is not held up by one core.
template <typename Candidate>
std::vector<std::size_t> matchingAmong(const core::HistoryEntries& entries, const core::HistorySearch& search,
                                       std::size_t count, Candidate candidate) {
    const auto slice = [&](std::size_t from, std::size_t to) {
        std::vector<std::size_t> found;
        for (std::size_t i = from; i < to; ++i) {
            const std::size_t at = candidate(i);
            const auto& e = entries[at];
            if (search.matches(e.text) || (e.appName && search.matches(*e.appName))) found.push_back(at);
        }
        return found;
    };
    constexpr std::size_t sliceAtLeast = 50000; // below this a thread costs more than it saves
    const std::size_t slices = std::min<std::size_t>(
        {std::size_t(std::max(QThread::idealThreadCount(), 1)), 8, count / sliceAtLeast});
    if (slices < 2) return slice(0, count);
    std::vector<std::vector<std::size_t>> found(slices);
    {
        std::vector<std::jthread> workers;
        for (std::size_t s = 1; s < slices; ++s)
            workers.emplace_back([&, s] { found[s] = slice(count * s / slices, count * (s + 1) / slices); });
        found[0] = slice(0, count / slices);
    }
    std::vector<std::size_t> out = std::move(found[0]);
    for (std::size_t s = 1; s < slices; ++s)
        out.insert(out.end(), found[s].begin(), found[s].end());
    return out;
}

} // namespace

std::optional<std::vector<std::size_t>> HistoryStore::matching(const std::string& query) const {
    const core::HistorySearch search(query, locale_);
    if (search.matchesEverything()) return std::nullopt;
    return matchingAmong(entries_, search, entries_.size(), [](std::size_t i) { return i; });
}

std::optional<std::vector<std::size_t>> HistoryStore::matching(const std::string& query,
                                                               const std::string& earlier,
                                                               const std::vector<std::size_t>& found) const {
    const core::HistorySearch search(query, locale_);
    if (search.matchesEverything()) return std::nullopt;
    if (!search.narrows(core::HistorySearch(earlier, locale_))) return matching(query);
    return matchingAmong(entries_, search, found.size(), [&](std::size_t i) { return found[i]; });
}

bool HistoryStore::narrows(const std::string& query, const std::string& earlier) const {
    return core::HistorySearch(query, locale_).narrows(core::HistorySearch(earlier, locale_));
}

std::vector<HistoryEntry> HistoryStore::search(const std::string& query) const {
    const auto found = matching(query);
    if (!found) return {entries_.begin(), entries_.end()};
    std::vector<HistoryEntry> out;
    out.reserve(found->size());
    for (const std::size_t i : *found)
        out.push_back(entries_[i]);
    return out;
}

} // namespace sorvane::app
