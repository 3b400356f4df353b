#pragma once
// The dictionary, snippets and learned pages' logic over the rules and learned stores: the rows as the
// views list them (learned corrections newest first), the editors' checks (a snippet cue's problem and
// whether Save is allowed), saving a word or a snippet from the editors' texts, deleting, forgetting a
// learned correction, and the import and export of words and snippets. The stores write their files at
// once; the model keeps no copy of the rules.

#include "app/stores/LearnedStore.h"
#include "app/stores/RulesStore.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace sorvane::ui {

class RulesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes it")
    // {id, word, soundsLike (joined with ", ", or "—")}, in list order.
    Q_PROPERTY(QVariantList words READ words NOTIFY rulesChanged)
    // {id, cue, expansion}, in list order.
    Q_PROPERTY(QVariantList snippets READ snippets NOTIFY rulesChanged)
    // {id, heard, written}, newest first.
    Q_PROPERTY(QVariantList learned READ learned NOTIFY learnedChanged)
    Q_PROPERTY(QUrl exportProposal READ exportProposal CONSTANT)

public:
    RulesModel(app::RulesStore& rules, app::LearnedStore& learned, QObject* parent = nullptr);

    QVariantList words() const;
    QVariantList snippets() const;
    QVariantList learned() const;

    // The spellings field of the word editor for an entry ("" for a new one).
    Q_INVOKABLE QString soundsLikeText(const QString& id) const;
    // Saves a word from the editor: the word trimmed, the spellings split at commas, trimmed, blanks
    // dropped. An unknown or empty id makes a new entry (merged into one of the same word).
    Q_INVOKABLE void saveWord(const QString& id, const QString& word, const QString& soundsLike);
    Q_INVOKABLE static bool canSaveWord(const QString& word);
    Q_INVOKABLE void deleteWord(const QString& id);

    // {message, blocking}: the cue's problem for the snippet with this id (empty id: a new snippet).
    Q_INVOKABLE QVariantMap cueProblem(const QString& cue, const QString& id) const;
    Q_INVOKABLE bool canSaveSnippet(const QString& cue, const QString& expansion, const QString& id) const;
    // Saves a snippet: the cue trimmed, the expansion as typed.
    Q_INVOKABLE void saveSnippet(const QString& id, const QString& cue, const QString& expansion);
    Q_INVOKABLE void deleteSnippet(const QString& id);

    Q_INVOKABLE void forgetLearned(const QString& id);

    // Import and export through the stores. The result is the alert to show, {text, detail} (its message
    // and informative text), with an empty text when there is nothing to show.
    Q_INVOKABLE QVariantMap importFrom(const QUrl& file);
    Q_INVOKABLE QVariantMap exportTo(const QUrl& file);
    static constexpr const char* exportFileName = "Sorvane words and snippets.json";
    static constexpr const char* rejectedDetail =
        "A word needs a spelling, and a snippet needs a cue of two or more words and something to expand to.";
    // The file the export dialog proposes: the export file name in the documents folder (the home folder
    // when there is none).
    QUrl exportProposal() const;

signals:
    void rulesChanged();
    void learnedChanged();

private:
    app::RulesStore& rules_;
    app::LearnedStore& learned_;
};

} // namespace sorvane::ui
