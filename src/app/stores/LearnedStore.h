#pragma once
// The corrections learned from the user's edits while the application runs, kept in "learned.json" in
// the data folder; turns one corrected transcript into learned corrections.

#include "app/stores/DataStore.h"
#include "core/rules/LearnedCorrections.h"
#include "text/NaturalLanguage.h"

#include <QVariantList>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

namespace sorvane::app {

class LearnedStore : public DataStore {
    Q_OBJECT
    // The stored form of the entries, for the page.
    Q_PROPERTY(QVariantList entries READ entryList NOTIFY learnedChanged)

public:
    // The words of the system word list that begin with a lower-case letter, or none when the list cannot
    // be read; nlp::systemLowercaseWords reads "/usr/share/dict/words" once per process.
    using WordList = std::function<const std::optional<std::unordered_set<std::string>>&()>;

    // language answers whether a word is spelled correctly; lowercaseWords is asked on the first
    // correction that needs it. Without a directory the data home (AppPaths::home) is used.
    LearnedStore(const text::NaturalLanguage& language, WordList lowercaseWords,
                 std::optional<std::filesystem::path> directory = std::nullopt, QObject* parent = nullptr);

    const core::LearnedCorrections& learned() const { return learned_; }
    // Replaces the corrections in memory; call persist() to keep them.
    void setLearned(core::LearnedCorrections learned);
    // Forgets the correction with the id (it is never learned again) and persists.
    void remove(const core::Uuid& id);
    // Writes the corrections; a failure is logged ("Sorvane: couldn't save learned.json: …").
    void persist();

    // Learns the fixes between the text as inserted and as the user corrected it — in the application's own
    // window (source sorvane) or in another program (otherApp) — writing the file after each; gives the
    // entry of the last one recorded, or none.
    std::optional<core::LearnedCorrections::Entry>
    learn(const std::string& inserted, const std::string& edited,
          core::LearnedCorrections::Source source = core::LearnedCorrections::Source::sorvane);
    QVariantList entryList() const;

signals:
    void learnedChanged();

private:
    bool isLowercaseWord(const icu::UnicodeString& word);

    const text::NaturalLanguage& language_;
    WordList lowercaseWords_;
    const std::optional<std::unordered_set<std::string>>* words_ = nullptr; // once asked for
    core::LearnedCorrections learned_;
};

} // namespace sorvane::app
