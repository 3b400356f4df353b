// One past dictation: when, the application tag, the text on one line, copy and edit buttons, and a
// context menu with copy, edit and delete.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Item {
    id: row
    required property int index
    required property string text
    required property string when
    required property string app
    property HistoryModel model
    property bool copied: false
    signal edit(int row, string text)

    objectName: "history.row"
    height: 48
    Accessible.role: Accessible.ListItem
    Accessible.name: text

    Rectangle { visible: row.index > 0; width: parent.width; height: 1; color: Theme.bgSubtle }
    Text {
        x: 16
        width: 72
        anchors.verticalCenter: parent.verticalCenter
        text: row.when
        font: Theme.subheadline
        color: Theme.textTertiary
        elide: Text.ElideRight
    }
    Item {
        x: 100
        width: 84
        height: parent.height
        TagView { label: row.app; anchors.centerIn: parent; width: Math.min(implicitWidth, 84) }
    }
    Text {
        x: 196
        width: parent.width - x - 88
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        font: Theme.body
        color: Theme.textPrimary
        elide: Text.ElideRight
        maximumLineCount: 1
        ThemedToolTip { visible: hover.hovered; text: row.text }
        HoverHandler { id: hover }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: menu.popup()
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        IconButton {
            objectName: "history.copy"
            iconName: row.copied ? "check" : "copy"
            iconColor: row.copied ? Theme.statusSuccess : Theme.iconDefault
            Accessible.name: "Copy"
            help: "Copy"
            onClicked: row.copy()
        }
        IconButton {
            objectName: "history.edit"
            iconName: "pencil"
            Accessible.name: "Edit — Sorvane learns your fix"
            help: "Edit — Sorvane learns your fix"
            onClicked: row.edit(row.index, row.text)
        }
    }
    Timer { id: clearCopied; interval: 1200; onTriggered: row.copied = false }
    function copy() {
        row.model.copy(row.index);
        row.copied = true;
        if (!clearCopied.running) clearCopied.start(); // the first press's clearing ends the check mark
    }
    ThemedMenu {
        id: menu
        ThemedMenuItem { text: "Copy"; onTriggered: row.copy() }
        ThemedMenuItem { text: "Edit…"; onTriggered: row.edit(row.index, row.text) }
        ThemedMenuItem { objectName: "history.delete"; text: "Delete"; destructive: true; onTriggered: row.model.remove(row.index) }
    }
}
