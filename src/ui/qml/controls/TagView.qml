// A small tag: a short label on a subtle rounded background.
import QtQuick
import Sorvane.Ui

Rectangle {
    property alias label: text.text

    implicitWidth: text.implicitWidth + 14
    implicitHeight: text.implicitHeight + 6
    radius: 6
    color: Theme.bgSubtle
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Text {
        id: text
        anchors.centerIn: parent
        font: Theme.subheadline
        color: Theme.textSecondary
    }
}
