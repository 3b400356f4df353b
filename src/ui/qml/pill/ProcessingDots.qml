// Three dots in the accent colour; the bright one moves along as the model's phase advances.
import QtQuick
import Sorvane.Ui

Row {
    id: dots
    property var opacities: [1, 0.6, 0.3]

    spacing: 8
    Accessible.ignored: true

    Repeater {
        model: 3
        Rectangle {
            required property int index
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: Theme.bgAccent
            opacity: dots.opacities[index]
        }
    }
}
