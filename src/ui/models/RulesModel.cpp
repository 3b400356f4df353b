/*
 * Translates between the rules and learned stores and the views: entries become maps of strings
 * for the lists, and the editors' texts become core entries that go back to the stores. The id
 * travels through the view as text and is parsed again on each call; the save methods take an
 * unparsable id as a new entry, while the delete and forget methods then do nothing. The stores'
 * change signals are passed on, which makes the views read the lists again. Import and export turn
 * the stores' exceptions into alert texts, so the views get a map in either case.
 */
#include "ui/models/RulesModel.h"

#include "core/base/JsonFiles.h"
#include "core/rules/SnippetExpander.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>
#include <filesystem>

namespace sorvane::ui {

namespace {

QString qs(std::string_view text) {
    // The size is passed because a string_view need not end with a null byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<core::Uuid> uuid(const QString& id) {
    return core::Uuid::parse(id.toStdString());
}

} // namespace

RulesModel::RulesModel(app::RulesStore& rules, app::LearnedStore& learned, QObject* parent)
    : QObject(parent), rules_(rules), learned_(learned) {
    connect(&rules_, &app::RulesStore::rulesChanged, this, &RulesModel::rulesChanged);
    connect(&learned_, &app::LearnedStore::learnedChanged, this, &RulesModel::learnedChanged);
}

QVariantList RulesModel::words() const {
    QVariantList rows;
    for (const auto& entry : rules_.rules().dictionary) {
        QStringList spellings;
        for (const auto& s : entry.soundsLike)
            spellings << qs(s);
        rows.append(
            QVariantMap{{"id", qs(entry.id.string())},
                        {"word", qs(entry.word)},
                        {"soundsLike", spellings.isEmpty() ? QStringLiteral("—") : spellings.join(", ")}});
    }
    return rows;
}

QVariantList RulesModel::snippets() const {
    QVariantList rows;
    for (const auto& snippet : rules_.rules().snippets)
        rows.append(QVariantMap{
            {"id", qs(snippet.id.string())}, {"cue", qs(snippet.cue)}, {"expansion", qs(snippet.expansion)}});
    return rows;
}

QVariantList RulesModel::learned() const {
    QVariantList rows;
    const auto& entries = learned_.learned().entries;
    // Walks backwards because the views want the newest first and the store keeps its newest
    // entries at the end.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        rows.append(
            QVariantMap{{"id", qs(it->id.string())}, {"heard", qs(it->heard)}, {"written", qs(it->written)}});
    return rows;
}

QString RulesModel::soundsLikeText(const QString& id) const {
    const auto wanted = uuid(id);
    for (const auto& entry : rules_.rules().dictionary)
        if (wanted && entry.id == *wanted) {
            QStringList spellings;
            for (const auto& s : entry.soundsLike)
                spellings << qs(s);
            // Joined with commas because saveWord splits at them, so an unchanged field gives the
            // same spellings back.
            return spellings.join(", ");
        }
    return {};
}

void RulesModel::saveWord(const QString& id, const QString& word, const QString& soundsLike) {
    core::DictionaryEntry entry;
    // Without a parsed id the entry keeps the one it was constructed with.
    if (const auto known = uuid(id)) entry.id = *known;
    entry.word = word.trimmed().toStdString();
    // For example, "sor vane, , sorvayne " gives the two spellings "sor vane" and "sorvayne"; the
    // blank middle piece is dropped.
    for (const QString& piece : soundsLike.split(u','))
        if (const QString spelling = piece.trimmed(); !spelling.isEmpty())
            entry.soundsLike.push_back(spelling.toStdString());
    // The edit is made on a copy and handed over whole. persist comes after setRules so that it
    // works on the new rules.
    core::TextRules rules = rules_.rules();
    rules.save(entry);
    rules_.setRules(std::move(rules));
    rules_.persist();
}

bool RulesModel::canSaveWord(const QString& word) {
    return !word.trimmed().isEmpty();
}

void RulesModel::deleteWord(const QString& id) {
    if (const auto known = uuid(id)) rules_.deleteWord(*known);
}

QVariantMap RulesModel::cueProblem(const QString& cue, const QString& id) const {
    const core::SnippetExpander::CueCheck check = rules_.rules().checkCue(cue.toStdString(), uuid(id));
    // A blank cue has nothing to say (Save is off for it anyway).
    return {{"message", qs(check.message)}, {"blocking", !check.message.empty() && !check.canSave}};
}

bool RulesModel::canSaveSnippet(const QString& cue, const QString& expansion, const QString& id) const {
    // Trimming serves the blank test alone: an expansion of spaces is refused, but one with text
    // keeps its outer spaces and line breaks when saved.
    if (cue.trimmed().isEmpty() || expansion.trimmed().isEmpty()) return false;
    return rules_.rules().checkCue(cue.toStdString(), uuid(id)).canSave;
}

void RulesModel::saveSnippet(const QString& id, const QString& cue, const QString& expansion) {
    core::Snippet snippet;
    if (const auto known = uuid(id)) snippet.id = *known;
    snippet.cue = cue.trimmed().toStdString();
    snippet.expansion = expansion.toStdString();
    rules_.save(snippet);
}

void RulesModel::deleteSnippet(const QString& id) {
    if (const auto known = uuid(id)) rules_.deleteSnippet(*known);
}

void RulesModel::forgetLearned(const QString& id) {
    if (const auto known = uuid(id)) learned_.remove(*known);
}

namespace {

QVariantMap alert(const QString& text, const QString& detail = {}) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("detail"), detail}};
}

} // namespace

QVariantMap RulesModel::importFrom(const QUrl& file) {
    try {
        const int skipped = rules_.importFrom(file.toLocalFile().toStdString());
        // Shown with either count of skipped entries. With none skipped, the alert's empty text
        // tells the view to show nothing.
        const QString detail = QString::fromUtf8(rejectedDetail);
        if (skipped == 1) return alert(QStringLiteral("1 entry wasn't imported"), detail);
        if (skipped > 1)
            return alert(QString::number(skipped) + QStringLiteral(" entries weren't imported"), detail);
        return alert({});
    } catch (const std::filesystem::filesystem_error& error) {
        const std::string why = error.code() == std::errc::file_too_large
                                    ? core::JsonFiles::largerThan(core::TextRules::maxFileBytes)
                                    : error.what();
        return alert(QStringLiteral("Couldn't import the file: ") + QString::fromStdString(why));
    } catch (const std::exception& error) {
        return alert(QStringLiteral("Couldn't import the file: ") + QString::fromUtf8(error.what()));
    }
}

QVariantMap RulesModel::exportTo(const QUrl& file) {
    try {
        rules_.exportTo(file.toLocalFile().toStdString());
        return alert({});
    } catch (const std::exception& error) {
        return alert(QStringLiteral("Couldn't export the file: ") + QString::fromUtf8(error.what()));
    }
}

QUrl RulesModel::exportProposal() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty string when it can't determine the documents folder. The path is only
    // put together here; no file is created.
    if (folder.isEmpty()) folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(QString::fromUtf8(exportFileName)));
}

} // namespace sorvane::ui
