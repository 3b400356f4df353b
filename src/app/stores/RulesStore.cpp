/*
 * Changes to the dictionary and snippets follow one path: rules_ is altered in memory,
 * rulesChanged is emitted so that QML reads the lists again, and persist() hands rules_ to the
 * file. setRules() stops before the write and leaves it to the caller.
 */
#include "app/stores/RulesStore.h"

#include "app/stores/StoredForm.h"
#include "core/settings/AppPaths.h"
#include "platform/Log.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace sorvane::app {

namespace fs = std::filesystem;

RulesStore::RulesStore(std::optional<fs::path> directory, QObject* parent)
    : DataStore(directory.value_or(core::AppPaths::home()) / "rules.json", parent) {
    rules_ = load<core::TextRules>(core::TextRules::maxFileBytes);
}

void RulesStore::setRules(core::TextRules rules) {
    rules_ = std::move(rules);
    emit rulesChanged();
}

void RulesStore::save(const core::Snippet& snippet) {
    auto& snippets = rules_.snippets;
    const auto found = std::find_if(snippets.begin(), snippets.end(),
                                    [&](const core::Snippet& s) { return s.id == snippet.id; });
    if (found != snippets.end())
        *found = snippet;
    else
        snippets.push_back(snippet);
    emit rulesChanged();
    persist();
}

void RulesStore::deleteWord(const core::Uuid& id) {
    std::erase_if(rules_.dictionary, [&](const core::DictionaryEntry& e) { return e.id == id; });
    emit rulesChanged();
    persist();
}

void RulesStore::deleteSnippet(const core::Uuid& id) {
    std::erase_if(rules_.snippets, [&](const core::Snippet& s) { return s.id == id; });
    emit rulesChanged();
    persist();
}

void RulesStore::persist() {
    // The base class's save is named in full because save(const Snippet&) in this class hides it.
    if (const auto failure = DataStore::save([this](const fs::path& file) { rules_.save(file); }))
        platform::systemLog("Sorvane: could not save rules: " + *failure);
}

void RulesStore::exportTo(const fs::path& file) const {
    rules_.save(file);
}

int RulesStore::importFrom(const fs::path& file) {
    // The file is read into a value of its own first: if read() throws, rules_ is untouched and
    // neither the signal nor the write happens.
    const core::TextRules imported = core::TextRules::read(file);
    const int skipped = rules_.importing(imported);
    emit rulesChanged();
    persist();
    return skipped;
}

QVariantList RulesStore::dictionaryList() const {
    // The JSON is built afresh at each read, so the list matches rules_ at that moment.
    return StoredForm::list(rules_.toJson()["dictionary"]);
}

QVariantList RulesStore::snippetList() const {
    return StoredForm::list(rules_.toJson()["snippets"]);
}

} // namespace sorvane::app
