// The main action of a view: emphasized text on the accent colour, after an optional icon (`iconName`).
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Basic.Button {
    id: button
    // Screen readers and the tests press it through accessibility: the press does what a click does.
    Accessible.onPressAction: if (button.enabled) button.clicked()
    property color fill: Theme.bgAccent
    property string iconName
    font: Theme.bodyEmphasized
    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    opacity: enabled ? 1 : 0.5

    contentItem: Item {
        implicitWidth: label.implicitWidth + (glyph.visible ? glyph.width + 6 : 0)
        implicitHeight: label.implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 6
            Icon {
                id: glyph
                visible: button.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                size: 14
                color: Theme.textOnAccent
            }
            Text {
                id: label
                text: button.text
                font: button.font
                color: Theme.textOnAccent
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
    background: Rectangle {
        implicitHeight: 32
        implicitWidth: 72
        radius: 8
        color: button.fill
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.down ? Qt.rgba(0, 0, 0, 0.14) : button.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        }
    }
}
