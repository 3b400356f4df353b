// Sorvane's mark: sound bars running into a text caret, on a subtle outlined tile.
import QtQuick
import Sorvane.Ui

Rectangle {
    property real size: 56

    implicitWidth: size
    implicitHeight: size
    radius: size * 0.26
    color: Theme.bgSubtle
    border.width: 1
    border.color: Theme.borderDefault
    Accessible.role: Accessible.Graphic
    Accessible.name: "Sorvane"

    IconImage {
        anchors.centerIn: parent
        width: parent.size * 0.62
        height: width
        name: "logo"
        color: Theme.bgAccent
    }
}
