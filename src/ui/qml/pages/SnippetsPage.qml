// The snippets page: spoken cues and the text each expands to.
import QtQuick
import Sorvane.Ui

RulesPage {
    id: page
    title: "Snippets"
    subtitle: "Say a short cue phrase — Sorvane pastes the full text."
    addTitle: "Add snippet"
    identifier: "snippets"
    onAdd: editor.edit("snippet", "", "", "")

    EmptyRules {
        objectName: "snippets.empty"
        visible: page.rules.snippets.length === 0
        icon: "zap"
        title: "No snippets yet"
        message: "Say “my email” and get your address, anywhere in a sentence."
    }
    Card {
        visible: page.rules.snippets.length > 0
        width: parent.width
        Repeater {
            model: page.rules.snippets
            RuleRow {
                required property var modelData
                required property int index
                divider: index > 0
                identifier: "snippets"
                first: "“" + modelData.cue + "”"
                firstColor: Theme.textAccent
                second: modelData.expansion
                help: modelData.expansion
                secondLines: 2
                onEdit: editor.edit("snippet", modelData.id, modelData.cue, modelData.expansion)
                onRemove: page.rules.deleteSnippet(modelData.id)
            }
        }
    }
    RuleEditor { id: editor; rules: page.rules }
}
