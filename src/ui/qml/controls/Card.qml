// A card: its content stacked on a rounded, outlined surface. Rows and dividers fill its width.
import QtQuick
import Sorvane.Ui

Rectangle {
    default property alias content: stack.data

    implicitWidth: stack.implicitWidth
    implicitHeight: stack.implicitHeight
    radius: 12
    color: Theme.bgWindow
    border.width: 1
    border.color: Theme.borderDefault

    Column {
        id: stack
        width: parent.width
    }
}
