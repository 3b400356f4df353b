// The face of a pop-up picker: the chosen title and a downward chevron.
import QtQuick
import Sorvane.Ui

Row {
    property alias title: text.text

    spacing: 6
    Text {
        id: text
        anchors.verticalCenter: parent.verticalCenter
        font: Theme.body
        color: Theme.textPrimary
    }
    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron-down"
        size: 12
        color: Theme.iconDefault
    }
}
