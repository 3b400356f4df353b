/*
 * Presents the history store as list rows without copying its entries: a row is either an entry's
 * own index or, during a search, a position looked up in matches_. A change of the store and a
 * change of the query both end in reload(), which resets the rows, recomputes the week's figures
 * and announces the count. Positions hold only for the entries they were computed from, so earlier
 * searches are reused between query changes but dropped when the store changes. Row actions go to
 * the store, the clipboard or the correction callback and leave the rows to the next reload.
 */
#include "ui/models/HistoryModel.h"

#include "ui/models/Texts.h"

#include <QLocale>

namespace sorvane::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QDateTime local(core::Date date) {
    // Multiplying before the conversion to an integer keeps fractions of a second: 1.5 becomes
    // 1500 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(date.unixSeconds() * 1000));
}

} // namespace

HistoryModel::HistoryModel(app::HistoryStore& history, platform::Clipboard& clipboard, Correct correct,
                           Clock clock, QObject* parent)
    : QAbstractListModel(parent), history_(history), clipboard_(clipboard), correct_(std::move(correct)),
      clock_(std::move(clock)) {
    connect(&history_, &app::HistoryStore::entriesChanged, this, [this] { reload(); });
    connect(&history_, &app::HistoryStore::loadingChanged, this, [this] {
        emit loadingChanged();
        emit emptyTitleChanged();
    });
    // The empty title depends on both the loading state and the query, so each of their signals
    // has to announce it too.
    connect(this, &HistoryModel::queryChanged, this, &HistoryModel::emptyTitleChanged);
    reload();
}

void HistoryModel::reload(const QString* earlierQuery) {
    // count() may read the store directly, which has already changed when its signal arrives. The
    // earlier count therefore has to come from shown_.
    const int before = shown_;
    if (!earlierQuery) recent_.clear(); // positions in entries that changed
    // This must run while matches_ still holds the earlier query's rows, because matchesAfter()
    // may narrow them.
    auto matches = earlierQuery ? matchesAfter(*earlierQuery) : history_.matching(query_.toStdString());
    beginResetModel();
    // Only now may the old matches be moved into the cache. They are filed under the earlier
    // query, since query_ already holds the new one.
    if (earlierQuery && matches_) remember(*earlierQuery, std::move(*matches_));
    matches_ = std::move(matches);
    endResetModel();
    const QDateTime at = now();
    stats_ = history_.weekStats(core::Date::fromUnixSeconds(double(at.toMSecsSinceEpoch()) / 1000));
    emit statsChanged();
    shown_ = count();
    if (shown_ != before) emit countChanged();
}

std::optional<std::vector<std::size_t>> HistoryModel::matchesAfter(const QString& earlier) {
    for (auto it = recent_.begin(); it != recent_.end(); ++it)
        if (it->query == query_) {
            // Going from "hel" back to "he" finds "he" here. Its matches move out to become the
            // current rows, and the emptied cache entry is erased so that it cannot be taken for a
            // search without results; remember() files it again when the query moves on.
            auto matches = std::move(it->matches);
            recent_.erase(it);
            return matches;
        }
    // Typing on: the matches of the search it narrows with the fewest, looked through.
    const std::string query = query_.toStdString();
    const QString* closestQuery = nullptr;
    const std::vector<std::size_t>* closest = nullptr;
    const auto consider = [&](const QString& q, const std::vector<std::size_t>& m) {
        // The size is compared first, so narrows() is asked only about a search that would beat
        // the best so far. With usable searches of 900 and 40 matches, the 40 are looked through.
        if ((!closest || m.size() < closest->size()) && history_.narrows(query, q.toStdString())) {
            closestQuery = &q;
            closest = &m;
        }
    };
    if (matches_) consider(earlier, *matches_);
    for (const Search& search : recent_)
        consider(search.query, search.matches);
    return closest ? history_.matching(query, closestQuery->toStdString(), *closest)
                   : history_.matching(query);
}

void HistoryModel::remember(const QString& query, std::vector<std::size_t> matches) {
    recent_.push_front({query, std::move(matches)});
    std::size_t positions = 0;
    for (auto it = recent_.begin(); it != recent_.end(); ++it) {
        positions += it->matches.size();
        // Goes from newest to oldest and cuts the tail at the first entry over either limit. With
        // sizes of 1,200,000, 700,000 and 300,000, the sum passes 2,000,000 at the third, so that
        // one and older ones go. A single search above the limit is not kept at all.
        if (std::size_t(it - recent_.begin()) >= recentSearches || positions > recentPositions) {
            recent_.erase(it, recent_.end());
            break;
        }
    }
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const core::HistoryEntry& entry = this->entry(index.row());
    switch (role) {
    case TextRole:
        return qs(entry.text);
    case WhenRole:
        return texts::when(local(entry.date), now());
    case AppRole:
        return entry.appName ? qs(*entry.appName) : QStringLiteral("Clipboard");
    case IdRole:
        return qs(entry.id.string());
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryModel::roleNames() const {
    return {{TextRole, "text"}, {WhenRole, "when"}, {AppRole, "app"}, {IdRole, "entryId"}};
}

void HistoryModel::setQuery(const QString& query) {
    if (query == query_) return;
    // query_ has to change before the signal, whose listeners read it. They run before reload(),
    // so the rows they see are still those of the earlier query.
    const QString earlier = std::exchange(query_, query);
    emit queryChanged();
    reload(&earlier);
}

QString HistoryModel::words() const {
    return QLocale().toString(qlonglong(stats_.wordsThisWeek));
}

QString HistoryModel::wordsNote() const {
    return qs(stats_.trend().value_or(std::string()));
}

QString HistoryModel::speed() const {
    return stats_.wordsPerMinute ? QString::number(*stats_.wordsPerMinute) + QStringLiteral(" wpm")
                                 : QStringLiteral("—");
}

QString HistoryModel::speedNote() const {
    return qs(stats_.speedNote().value_or(std::string()));
}

QString HistoryModel::saved() const {
    return texts::duration(stats_.secondsSaved);
}

bool HistoryModel::loading() const {
    return history_.loading();
}

QString HistoryModel::emptyTitle() const {
    // Loading comes first, as a list that is still being read says nothing yet about missing
    // dictations or matches.
    if (loading()) return QStringLiteral("Loading history…");
    return query_.isEmpty() ? QStringLiteral("No dictations yet")
                            : QStringLiteral("No matches for “") + query_ + QStringLiteral("”");
}

// Does no range check, so callers test the row against count() first. With matches 0, 4 and 9, row
// 2 is entry 9 of the store. The reference points into the store and should not be kept across a
// change to it.
const core::HistoryEntry& HistoryModel::entry(int row) const {
    return history_.entries()[matches_ ? (*matches_)[std::size_t(row)] : std::size_t(row)];
}

void HistoryModel::copy(int row) {
    if (row >= 0 && row < count()) clipboard_.setText(qs(entry(row).text), false);
}

void HistoryModel::remove(int row) {
    if (row >= 0 && row < count()) history_.remove(entry(row).id);
}

QString HistoryModel::textAt(int row) const {
    return row >= 0 && row < count() ? qs(entry(row).text) : QString();
}

void HistoryModel::correct(int row, const QString& text) {
    if (row < 0 || row >= count()) return;
    const core::HistoryEntry copy = entry(row); // the correction rewrites the entry itself
    if (correct_) correct_(copy, text);
}

bool HistoryModel::canSave(const QString& text, const QString& original) {
    // Only the blank test trims. Adding a space to the end of "Hi" counts as an edit, while a text
    // of spaces alone is refused.
    return !text.trimmed().isEmpty() && text != original;
}

} // namespace sorvane::ui
