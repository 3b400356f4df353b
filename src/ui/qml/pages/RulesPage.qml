// The frame of the dictionary and snippets pages: title, subtitle, the "More" menu (import and export of
// words and snippets) and the add button, above the page's content; import and export problems show in
// an alert.
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Dialogs
import Sorvane.Ui

Basic.ScrollView {
    id: page
    required property RulesModel rules
    property string title
    property string subtitle
    property string addTitle
    property string identifier
    default property alias content: body.data
    signal add()

    contentWidth: availableWidth
    Column {
        id: column
        x: 32
        y: 32
        width: page.availableWidth - 64
        spacing: 20
        Item {
            width: parent.width
            height: Math.max(head.height, addButton.height)
            Column {
                id: head
                spacing: 4
                width: parent.width - addButton.width - more.width - 40
                Text { text: page.title; font: Theme.titleLarge; color: Theme.textPrimary }
                Text { text: page.subtitle; font: Theme.body; color: Theme.textSecondary; width: parent.width; wrapMode: Text.Wrap }
            }
            Basic.Button {
                id: more
                objectName: page.identifier + ".more"
                anchors.right: addButton.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "More"
                flat: true
                contentItem: Row {
                    spacing: 4
                    Text { text: more.text; font: Theme.body; color: Theme.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                    Icon { name: "chevron-down"; size: 12; color: Theme.iconDefault; anchors.verticalCenter: parent.verticalCenter }
                }
                background: Rectangle { radius: 6; color: more.down || more.hovered ? Theme.bgSubtle : "transparent" }
                onClicked: moreMenu.popup()
                Accessible.onPressAction: more.clicked()
                ThemedMenu {
                    id: moreMenu
                    ThemedMenuItem { text: "Import…"; onTriggered: importDialog.open() }
                    ThemedMenuItem { text: "Export…"; onTriggered: exportDialog.open() }
                }
            }
            PrimaryButton {
                id: addButton
                objectName: page.identifier + ".add"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: page.addTitle
                iconName: "plus"
                onClicked: page.add()
            }
        }
        Column {
            id: body
            width: parent.width
            spacing: 20
        }
        Item { width: 1; height: 12 }
    }

    FileDialog {
        id: importDialog
        fileMode: FileDialog.OpenFile
        nameFilters: ["JSON files (*.json)"]
        onAccepted: page.report(page.rules.importFrom(selectedFile))
    }
    FileDialog {
        id: exportDialog
        fileMode: FileDialog.SaveFile
        nameFilters: ["JSON files (*.json)"]
        currentFile: page.rules.exportProposal
        onAccepted: page.report(page.rules.exportTo(selectedFile))
    }
    MessageDialog { id: alert; buttons: MessageDialog.Ok }
    function report(shown) {
        if (shown.text === "") return;
        alert.text = shown.text;
        alert.informativeText = shown.detail;
        alert.open();
    }
}
