// A small borderless button showing one icon; give it an accessible name, since it has no text, and
// a `help` text shown as its tooltip on hover.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Basic.Button {
    id: button
    // Screen readers and the tests press it through accessibility: the press does what a click does.
    Accessible.onPressAction: if (button.enabled) button.clicked()
    property string iconName
    property real iconSize: 16
    property color iconColor: Theme.iconDefault
    property string help

    padding: 6
    hoverEnabled: true
    Accessible.name: text
    display: Basic.AbstractButton.IconOnly
    ThemedToolTip { visible: parent.hovered && help !== ""; text: help }

    contentItem: Icon {
        name: button.iconName
        size: button.iconSize
        color: button.iconColor
        opacity: button.enabled ? 1 : 0.5
    }
    background: Rectangle {
        radius: 6
        color: button.down ? Theme.bgSubtle : "transparent"
        border.width: button.hovered && !button.down ? 1 : 0
        border.color: Theme.bgSubtle
    }
}
