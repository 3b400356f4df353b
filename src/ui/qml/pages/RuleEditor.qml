// The sheet that edits one word or snippet: the primary field (word or cue) with the cue's problem, the
// secondary field (spellings or expansion), Cancel (Escape) and Save (Return, while allowed).
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Sorvane.Ui

Basic.Popup {
    id: editor
    required property RulesModel rules
    property string kind: "word"       // or "snippet"
    property string entryId
    property string primary
    property string secondary
    readonly property var problem: kind === "snippet" ? rules.cueProblem(primaryField.text, entryId) : ({message: "", blocking: false})
    readonly property bool canSave: kind === "word" ? rules.canSaveWord(primaryField.text)
                                                    : rules.canSaveSnippet(primaryField.text, secondaryText(), entryId)

    function edit(newKind, id, first, second) {
        kind = newKind;
        entryId = id;
        primary = first;
        secondary = second;
        primaryField.text = first;
        wordSpellings.text = second;
        expansion.text = second;
        open();
        primaryField.forceActiveFocus();
    }
    function secondaryText() { return kind === "word" ? wordSpellings.text : expansion.text }
    function save() {
        if (!canSave) return;
        if (kind === "word") rules.saveWord(entryId, primaryField.text, wordSpellings.text);
        else rules.saveSnippet(entryId, primaryField.text, expansion.text);
        close();
    }

    objectName: "editor"
    modal: true
    focus: true
    anchors.centerIn: T.Overlay.overlay
    width: 440
    padding: 24
    background: Rectangle { color: Theme.bgWindow; radius: 12; border.color: Theme.borderDefault }

    contentItem: Column {
        spacing: 16
        Keys.onEscapePressed: editor.close()
        Text { text: editor.kind === "word" ? "Word" : "Snippet"; font: Theme.headline; color: Theme.textPrimary }
        Column {
            width: parent.width
            spacing: 8
            GroupLabel { text: editor.kind === "word" ? "Word" : "Cue phrase" }
            Basic.TextField {
                id: primaryField
                objectName: "editor.primary"
                width: parent.width
                placeholderText: editor.kind === "word" ? "e.g. Kubernetes" : "e.g. my email"
                font: Theme.body
                color: Theme.textPrimary
                placeholderTextColor: Theme.textTertiary
                background: Rectangle { radius: 6; color: Theme.bgWindow; border.color: Theme.borderStrong
                    FocusRing { shown: primaryField.activeFocus } }
                Accessible.name: editor.kind === "word" ? "Word" : "Cue phrase"
                Keys.onReturnPressed: editor.save()
            }
            Text {
                objectName: "editor.problem"
                visible: editor.problem.message !== ""
                width: parent.width
                text: editor.problem.message
                wrapMode: Text.Wrap
                font: Theme.subheadline
                color: editor.problem.blocking ? Theme.statusDanger : Theme.statusWarning
            }
        }
        Column {
            width: parent.width
            spacing: 8
            GroupLabel { text: editor.kind === "word" ? "Sounds like (optional)" : "Expands to" }
            Basic.TextField {
                id: wordSpellings
                objectName: editor.kind === "word" ? "editor.secondary" : ""
                visible: editor.kind === "word"
                width: parent.width
                placeholderText: "e.g. cooper netties, cuber nettis"
                font: Theme.body
                color: Theme.textPrimary
                placeholderTextColor: Theme.textTertiary
                background: Rectangle { radius: 6; color: Theme.bgWindow; border.color: Theme.borderStrong
                    FocusRing { shown: wordSpellings.activeFocus } }
                Accessible.name: "Sounds like"
                Keys.onReturnPressed: editor.save()
            }
            Text {
                visible: editor.kind === "word"
                text: "What Sorvane writes instead, separated by commas."
                font: Theme.caption
                color: Theme.textTertiary
            }
            Rectangle {
                visible: editor.kind === "snippet"
                width: parent.width
                height: 96
                radius: 6
                color: "transparent"
                border.color: Theme.borderStrong
                FocusRing { shown: expansion.activeFocus; z: 1 }
                Basic.ScrollView {
                    anchors.fill: parent
                    anchors.margins: 4
                    Basic.TextArea {
                        id: expansion
                        objectName: editor.kind === "snippet" ? "editor.secondary" : ""
                        font: Theme.body
                        color: Theme.textPrimary
                        wrapMode: TextEdit.Wrap
                        background: null
                        Accessible.name: "Expands to"
                    }
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            SecondaryButton { objectName: "editor.cancel"; text: "Cancel"; onClicked: editor.close() }
            PrimaryButton { objectName: "editor.save"; text: "Save"; enabled: editor.canSave; onClicked: editor.save() }
        }
    }
}
