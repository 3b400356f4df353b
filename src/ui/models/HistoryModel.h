#pragma once
// The home page's history: the entries matching the search text, newest first, as a list model the view
// draws lazily (row date, application tag, text), the week's statistics (computed when the history
// changes, not per frame), and the row actions: copy, delete, and an edit that goes through the
// dictation controller (handed in) so the fix is learned.

#include "app/stores/HistoryStore.h"
#include "platform/Clipboard.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QtQml/qqmlregistration.h>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace sorvane::ui {

class HistoryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes it")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int total READ total NOTIFY statsChanged)
    Q_PROPERTY(QString words READ words NOTIFY statsChanged)
    Q_PROPERTY(QString wordsNote READ wordsNote NOTIFY statsChanged)
    Q_PROPERTY(QString speed READ speed NOTIFY statsChanged)
    Q_PROPERTY(QString speedNote READ speedNote NOTIFY statsChanged)
    Q_PROPERTY(QString saved READ saved NOTIFY statsChanged)
    // The history file is still being read (a long one takes a moment): the list is not empty yet.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyTitleChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, WhenRole, AppRole, IdRole };
    using Clock = std::function<QDateTime()>;
    // Replaces an entry's text and learns the fix (the dictation controller's corrected()).
    using Correct = std::function<void(const core::HistoryEntry&, const QString&)>;

    HistoryModel(app::HistoryStore& history, platform::Clipboard& clipboard, Correct correct,
                 Clock clock = {}, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return query_; }
    void setQuery(const QString& query);
    int count() const { return matches_ ? int(matches_->size()) : history_.count(); }
    int total() const { return history_.count(); }
    QString words() const;
    QString wordsNote() const;
    QString speed() const;
    QString speedNote() const;
    QString saved() const;
    bool loading() const;
    QString emptyTitle() const;

    Q_INVOKABLE void copy(int row);
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE QString textAt(int row) const;
    // The edited text of a row: the controller replaces the entry's text and learns the fix.
    Q_INVOKABLE void correct(int row, const QString& text);
    // "Save" of the edit sheet: not blank and not the original exactly.
    Q_INVOKABLE static bool canSave(const QString& text, const QString& original);

signals:
    void queryChanged();
    void loadingChanged();
    void emptyTitleChanged();
    void countChanged();
    void statsChanged();

private:
    // The list and figures again: after the history changed, or (earlierQuery) after the query did.
    void reload(const QString* earlierQuery = nullptr);
    // The matches of query_ after the query was earlier (with matches_): one of the recent searches
    // again, else the matches of the closest search it narrows looked through, else every entry's.
    std::optional<std::vector<std::size_t>> matchesAfter(const QString& earlier);
    void remember(const QString& query, std::vector<std::size_t> matches);
    const core::HistoryEntry& entry(int row) const;
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    app::HistoryStore& history_;
    platform::Clipboard& clipboard_;
    Correct correct_;
    Clock clock_;
    QString query_;
    // The rows' positions in the history when a search narrows it; none when every entry is a row, so a
    // long history is not copied on every change.
    std::optional<std::vector<std::size_t>> matches_;
    // The last searches over the same entries, newest first, so that deleting a letter goes back to a
    // search already made instead of a pass over a long history; forgotten when the history changes.
    struct Search {
        QString query;
        std::vector<std::size_t> matches;
    };
    std::deque<Search> recent_;
    static constexpr std::size_t recentSearches = 16;
    static constexpr std::size_t recentPositions = 2'000'000; // 16 MB of positions at most
    int shown_ = 0;                                           // the count as last announced
    core::WeekStats stats_;
};

} // namespace sorvane::ui
