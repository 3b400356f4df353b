// A secondary action: emphasized text on the window colour, outlined, with a slight shadow; subtle
// while pressed, half transparent when disabled.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Basic.Button {
    id: button
    // Screen readers and the tests press it through accessibility: the press does what a click does.
    Accessible.onPressAction: if (button.enabled) button.clicked()
    font: Theme.bodyEmphasized
    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    opacity: enabled ? 1 : 0.5

    contentItem: Text {
        text: button.text
        font: button.font
        color: Theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Item {
        implicitHeight: 32
        implicitWidth: 72
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: 8
            color: Theme.shadow
            opacity: 0.5
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: button.down ? Theme.bgSubtle : Theme.bgWindow
            border.width: 1
            border.color: Theme.borderStrong
        }
    }
}
