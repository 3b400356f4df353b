// One row of a rules card: two columns of text and a delete button; a click on the row edits it.
// `help` is shown as the row's tooltip (the full text a column may cut), `removeHelp` as the button's.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Item {
    id: row
    property string identifier
    property string first
    property string second
    property font firstFont: Theme.bodyEmphasized
    property color firstColor: Theme.textPrimary
    property font secondFont: Theme.body
    property color secondColor: Theme.textSecondary
    property int secondLines: 1
    property bool divider: true
    property string help
    property string removeHelp: "Delete"
    signal edit()
    signal remove()

    objectName: identifier + ".row"
    width: parent ? parent.width : 400
    height: Math.max(44, secondText.implicitHeight + 24)
    Accessible.role: Accessible.ListItem
    Accessible.name: first

    Rectangle { visible: row.divider; width: parent.width; height: 1; color: Theme.bgSubtle }
    MouseArea {
        id: rowArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.edit()
        ThemedToolTip { visible: parent.containsMouse && row.help !== ""; text: row.help }
    }
    Text {
        x: 16
        width: 200
        anchors.verticalCenter: parent.verticalCenter
        text: row.first
        font: row.firstFont
        color: row.firstColor
        elide: Text.ElideMiddle
    }
    Text {
        id: secondText
        x: 228
        width: parent.width - x - 56
        anchors.verticalCenter: parent.verticalCenter
        text: row.second
        font: row.secondFont
        color: row.secondColor
        wrapMode: Text.Wrap
        maximumLineCount: row.secondLines
        elide: Text.ElideRight
    }
    IconButton {
        objectName: row.identifier + ".delete"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        iconName: "trash"
        Accessible.name: row.removeHelp
        help: row.removeHelp
        onClicked: row.remove()
    }
}
