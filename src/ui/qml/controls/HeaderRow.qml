// The column labels above a rules card's rows.
import QtQuick
import Sorvane.Ui

Item {
    property var columns: []
    width: parent ? parent.width : 400
    height: 32
    GroupLabel { x: 16; anchors.verticalCenter: parent.verticalCenter; text: columns[0] || "" }
    GroupLabel { x: 228; anchors.verticalCenter: parent.verticalCenter; text: columns[1] || "" }
}
