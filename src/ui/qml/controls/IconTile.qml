// An icon centred on a rounded square.
import QtQuick
import Sorvane.Ui

Rectangle {
    id: tile
    property string icon
    property real size: 28
    property real iconSize: 16
    property color background: Theme.bgSubtle
    property color foreground: Theme.iconDefault

    implicitWidth: size
    implicitHeight: size
    radius: 7
    color: background

    Icon {
        anchors.centerIn: parent
        name: tile.icon
        size: tile.iconSize
        color: tile.foreground
    }
}
