// The dictionary page: the user's words with their "sounds like" spellings, the note on exact matches,
// and the corrections learned from the user's fixes.
import QtQuick
import Sorvane.Ui

RulesPage {
    id: page
    required property AppSettings settings
    title: "Dictionary"
    subtitle: "Names, jargon and spellings Sorvane should always get right."
    addTitle: "Add word"
    identifier: "dictionary"
    onAdd: editor.edit("word", "", "", "")

    EmptyRules {
        objectName: "dictionary.empty"
        visible: page.rules.words.length === 0
        icon: "book"
        title: "No words yet"
        message: "Add a name or term, and how it sounds when Sorvane gets it wrong."
    }
    Card {
        visible: page.rules.words.length > 0
        width: parent.width
        HeaderRow { columns: ["Word", "Sounds like"] }
        Repeater {
            model: page.rules.words
            RuleRow {
                required property var modelData
                identifier: "dictionary"
                first: modelData.word
                second: modelData.soundsLike
                help: modelData.word
                onEdit: editor.edit("word", modelData.id, modelData.word, page.rules.soundsLikeText(modelData.id))
                onRemove: page.rules.deleteWord(modelData.id)
            }
        }
    }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: "Sorvane replaces exact matches only. If it keeps writing a word differently, add what it writes under “Sounds like”."
        font: Theme.subheadline
        color: Theme.textTertiary
    }
    Column {
        width: parent.width
        spacing: 8
        topPadding: 16
        GroupLabel { text: "Learned" }
        Text {
            objectName: "dictionary.learned.empty"
            visible: page.rules.learned.length === 0
            width: parent.width
            wrapMode: Text.Wrap
            text: page.settings.learnFromCorrections
                  ? "When you fix a misheard word after dictating, Sorvane learns it and it appears here."
                  : "Learning from your corrections is off (Settings › Dictation)."
            font: Theme.subheadline
            color: Theme.textTertiary
        }
        Card {
            visible: page.rules.learned.length > 0
            width: parent.width
            HeaderRow { columns: ["Heard", "Written"] }
            Repeater {
                model: page.rules.learned
                RuleRow {
                    required property var modelData
                    identifier: "dictionary.learned"
                    first: modelData.heard
                    firstFont: Theme.body
                    firstColor: Theme.textSecondary
                    second: modelData.written
                    secondFont: Theme.bodyEmphasized
                    secondColor: Theme.textPrimary
                    removeHelp: "Remove to forget it for good"
                    onRemove: page.rules.forgetLearned(modelData.id)
                }
            }
        }
    }
    RuleEditor { id: editor; rules: page.rules }
}
