/*
 * Holds the learned corrections in memory, backed by learned.json, and finds new ones by comparing
 * inserted text with its edited form. The constructor loads the file before it returns. Removing
 * and learning change the set, announce it, then save it, so listeners run before the write.
 */
#include "app/stores/LearnedStore.h"

#include "app/stores/StoredForm.h"
#include "core/settings/AppPaths.h"
#include "platform/Log.h"
#include "text/Utf8.h"

#include <nlohmann/json.hpp>

namespace sorvane::app {

namespace fs = std::filesystem;

LearnedStore::LearnedStore(const text::NaturalLanguage& language, WordList lowercaseWords,
                           std::optional<fs::path> directory, QObject* parent)
    : DataStore(directory.value_or(core::AppPaths::home()) / "learned.json", parent), language_(language),
      lowercaseWords_(std::move(lowercaseWords)) {
    learned_ = load<core::LearnedCorrections>(core::LearnedCorrections::maxFileBytes);
}

// Changes memory only; the new set reaches the file with the next persist().
void LearnedStore::setLearned(core::LearnedCorrections learned) {
    learned_ = std::move(learned);
    emit learnedChanged();
}

void LearnedStore::remove(const core::Uuid& id) {
    learned_.remove(id);
    emit learnedChanged();
    persist();
}

void LearnedStore::persist() {
    // A failed save leaves learned_ as changed, so a later persist() tries again with it.
    if (const auto failure = DataStore::save([this](const fs::path& file) { learned_.save(file); }))
        platform::systemLog("Sorvane: couldn't save learned.json: " + *failure);
}

bool LearnedStore::isLowercaseWord(const icu::UnicodeString& word) {
    // The list is fetched on first use and only its address kept, so what lowercaseWords_ returns
    // must outlive this store. If it holds no list, the language's known words decide.
    if (!words_) words_ = &lowercaseWords_();
    if (!*words_) return language_.isKnownWord(word);
    return (*words_)->count(text::Utf8::encode(word)) > 0;
}

std::optional<core::LearnedCorrections::Entry> LearnedStore::learn(const std::string& inserted,
                                                                   const std::string& edited,
                                                                   core::LearnedCorrections::Source source) {
    const auto fixes = core::Corrections::fixes(
        text::Utf8::decode(inserted), text::Utf8::decode(edited),
        [this](const icu::UnicodeString& word) { return language_.isKnownWord(word); },
        [this](const icu::UnicodeString& word) { return isLowercaseWord(word); });
    std::optional<core::LearnedCorrections::Entry> last;
    for (const auto& fix : fixes) {
        // A fix that gives no entry leaves last alone: if the second of two gives none, the first
        // one's entry is returned. Both are still announced and saved.
        if (auto entry = learned_.record(fix, source, core::Date::now())) last = std::move(entry);
        emit learnedChanged();
        persist();
    }
    return last;
}

QVariantList LearnedStore::entryList() const {
    return StoredForm::list(learned_.toJson()["entries"]);
}

} // namespace sorvane::app
