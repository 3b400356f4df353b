#pragma once
// The user's dictionary and snippets while the application runs, kept in "rules.json" in the data folder;
// also imports and exports them.

#include "app/stores/DataStore.h"
#include "core/rules/TextRules.h"

#include <QVariantList>
#include <filesystem>
#include <optional>

namespace sorvane::app {

class RulesStore : public DataStore {
    Q_OBJECT
    // The stored form of the entries and snippets, for the pages.
    Q_PROPERTY(QVariantList dictionary READ dictionaryList NOTIFY rulesChanged)
    Q_PROPERTY(QVariantList snippets READ snippetList NOTIFY rulesChanged)

public:
    // Without a directory the data home (AppPaths::home) is used; the folder is created by the first save.
    explicit RulesStore(std::optional<std::filesystem::path> directory = std::nullopt,
                        QObject* parent = nullptr);

    const core::TextRules& rules() const { return rules_; }
    // Replaces the rules in memory; call persist() to keep them.
    void setRules(core::TextRules rules);

    // Replaces the snippet with the same id in place, or appends it; then persists.
    void save(const core::Snippet& snippet);
    // Removes every entry (snippet) with the id; then persists, even when there was none.
    void deleteWord(const core::Uuid& id);
    void deleteSnippet(const core::Uuid& id);
    // Writes the rules; a failure is logged ("Sorvane: could not save rules: …") and the rules stay.
    void persist();

    // Writes the rules to an export file; throws std::filesystem::filesystem_error.
    void exportTo(const std::filesystem::path& file) const;
    // Merges the rules of an import file and persists; gives how many entries were skipped. Throws
    // std::filesystem::filesystem_error or core::RulesDecodingError, and then nothing changes.
    int importFrom(const std::filesystem::path& file);

    QVariantList dictionaryList() const;
    QVariantList snippetList() const;

signals:
    void rulesChanged();

private:
    core::TextRules rules_;
};

} // namespace sorvane::app
