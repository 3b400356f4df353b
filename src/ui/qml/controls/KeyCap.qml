// A keyboard key drawn as a cap, for showing shortcuts and the dictation key.
import QtQuick
import Sorvane.Ui

Item {
    property alias label: text.text

    implicitWidth: Math.max(28, text.implicitWidth + 16)
    implicitHeight: 26
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Rectangle {
        anchors.fill: cap
        anchors.topMargin: 1.5
        anchors.bottomMargin: -1.5
        radius: cap.radius
        color: Theme.shadow
    }
    Rectangle {
        id: cap
        anchors.fill: parent
        radius: 6
        color: Theme.bgWindow
        border.width: 1
        border.color: Theme.borderStrong
    }
    Text {
        id: text
        anchors.centerIn: parent
        font: Theme.bodyEmphasized
        color: Theme.textPrimary
    }
}
