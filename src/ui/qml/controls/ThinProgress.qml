// A thin progress bar: the accent colour over a track that shows even at 0; `value` runs from 0 to 1.
import QtQuick
import Sorvane.Ui

Rectangle {
    id: track
    property real value

    implicitWidth: 160
    implicitHeight: 4
    radius: height / 2
    color: Theme.bgControlOff
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(Math.max(0, Math.min(1, value)) * 100) + "%"

    Rectangle {
        width: track.width * Math.max(0, Math.min(1, track.value))
        height: parent.height
        radius: parent.radius
        color: Theme.bgAccent
    }
}
