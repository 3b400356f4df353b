// A pop-up menu in the interface's style: rounded, outlined in the window colour, with a soft shadow.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Basic.Menu {
    id: menu
    padding: 4
    background: Rectangle {
        implicitWidth: 180
        radius: 8
        color: Theme.bgWindow
        border.color: Theme.borderStrong
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: parent.radius
            color: Theme.shadow
            opacity: 0.5
        }
    }
}
