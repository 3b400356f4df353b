// The style page: the tone per kind of application with a preview of each tone from the real pipeline,
// the applications of the chosen kind, and the four formatting switches.
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Dialogs
import Sorvane.Ui

Basic.ScrollView {
    id: page
    required property StyleModel style
    contentWidth: availableWidth

    Column {
        x: 32
        y: 32
        width: page.availableWidth - 64
        spacing: 20
        Column {
            spacing: 4
            Text { text: "Style"; font: Theme.titleLarge; color: Theme.textPrimary }
            Text { text: "Choose how your words are formatted, per type of app."; font: Theme.body; color: Theme.textSecondary }
        }
        Segmented {
            identifier: "style.category"
            options: page.style.categories
            selection: page.style.category
            onActivated: value => page.style.category = value
        }
        Flow {
            width: parent.width
            spacing: 8
            Text { text: "Applies to"; font: Theme.subheadline; color: Theme.textSecondary; height: addApp.height; verticalAlignment: Text.AlignVCenter }
            Text {
                visible: page.style.category === "other"
                text: "Every app that isn’t listed under another type"
                font: Theme.subheadline
                color: Theme.textTertiary
                height: addApp.height
                verticalAlignment: Text.AlignVCenter
            }
            Repeater {
                model: page.style.apps
                TagView {
                    required property var modelData
                    objectName: "style.app." + modelData.id
                    label: modelData.name
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        onClicked: appMenu.popup()
                    }
                    ThemedMenu {
                        id: appMenu
                        ThemedMenuItem {
                            destructive: true
                            text: "Remove from " + page.style.categoryTitle
                            onTriggered: page.style.assign(modelData.id, "other")
                        }
                    }
                }
            }
            SecondaryButton { id: addApp; objectName: "style.addApp"; text: "Add app"; onClicked: appDialog.open() }
        }
        Row {
            id: cards
            width: parent.width
            spacing: 12
            Repeater {
                model: page.style.tones
                Rectangle {
                    id: card
                    required property var modelData
                    readonly property bool selected: page.style.tone === modelData.tone
                    objectName: "style.tone." + modelData.tone
                    width: (cards.width - 24) / 3
                    height: toneColumn.implicitHeight + 32
                    radius: 12
                    color: selected ? Theme.bgSelected : Theme.bgWindow
                    border.color: selected ? Theme.bgAccent : Theme.borderDefault
                    border.width: selected ? 2 : 1
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.title
                    Accessible.checked: selected
                    Column {
                        id: toneColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 6
                        Row {
                            spacing: 8
                            Rectangle {
                                width: 14; height: 14; radius: 7
                                color: card.selected ? Theme.bgAccent : "transparent"
                                border.color: card.selected ? Theme.bgAccent : Theme.bgControlOff
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text { text: modelData.title; font: Theme.bodyEmphasized; color: Theme.textPrimary }
                        }
                        Text { text: modelData.subtitle; font: Theme.subheadline; color: Theme.textSecondary }
                        Rectangle {
                            width: parent.width
                            height: preview.implicitHeight + 20
                            radius: 8
                            color: Theme.bgSubtle
                            Text {
                                id: preview
                                objectName: "style.preview." + modelData.tone
                                x: 10; y: 10
                                width: parent.width - 20
                                text: modelData.preview
                                wrapMode: Text.Wrap
                                font: Theme.body
                                color: Theme.textPrimary
                            }
                        }
                    }
                    MouseArea { anchors.fill: parent; onClicked: page.style.tone = modelData.tone }
                }
            }
        }
        Text { text: "Formatting rules"; font: Theme.headline; color: Theme.textPrimary }
        Card {
            width: parent.width
            SettingRow { title: "Remove filler words"; subtitle: "um, uh, äh, euh, and repeated words"
                ThemedToggle { identifier: "style.fillers"; isOn: page.style.removeFillers; onToggled: page.style.removeFillers = checked } }
            RowDivider {}
            SettingRow { title: "Fix backtracking"; subtitle: "“5pm — no, 6pm” becomes “6pm”"
                ThemedToggle { identifier: "style.backtracking"; isOn: page.style.fixBacktracking; onToggled: page.style.fixBacktracking = checked } }
            RowDivider {}
            SettingRow { title: "Auto-format lists"; subtitle: "Say “one… two… three…” or “first… second…” to get a numbered list"
                ThemedToggle { identifier: "style.lists"; isOn: page.style.formatLists; onToggled: page.style.formatLists = checked } }
            RowDivider {}
            SettingRow { title: "Emoji by voice"; subtitle: "Say “smiley face emoji” to insert 🙂"
                ThemedToggle { identifier: "style.emoji"; isOn: page.style.emoji; onToggled: page.style.emoji = checked } }
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: "Filler, backtracking, list and emoji rules work in English, German and French. When Sorvane isn’t sure, it leaves your words as you said them."
            font: Theme.subheadline
            color: Theme.textTertiary
        }
        Item { width: 1; height: 12 }
    }
    FileDialog {
        id: appDialog
        fileMode: FileDialog.OpenFiles
        currentFolder: "file://" + page.style.applicationsFolder()
        nameFilters: ["Applications (*.desktop)"]
        acceptLabel: "Add to " + page.style.categoryTitle
        onAccepted: page.style.addApps(selectedFiles)
    }
}
