// An item of a ThemedMenu: body text on a rounded highlight while hovered or chosen by keys; a
// `destructive` item is drawn in the danger colour; a disabled one is half transparent, not etched.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Basic.MenuItem {
    id: item
    property bool destructive
    implicitHeight: 30
    leftPadding: 10
    rightPadding: 10
    opacity: enabled ? 1 : 0.5
    contentItem: Text {
        text: item.text
        font: Theme.body
        color: item.destructive ? Theme.statusDanger : Theme.textPrimary
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: item.highlighted ? Theme.bgSubtle : "transparent"
    }
}
