// A one-pixel line between the rows of a card.
import QtQuick
import Sorvane.Ui

Rectangle {
    width: parent ? parent.width : 0
    implicitHeight: 1
    color: Theme.bgSubtle
    Accessible.ignored: true
}
