// The column labels above a rules card's rows. The labels' own indent of 4 is taken from the row's
// padding, so each label's text lines up with its column's content below (16 and 228 in).
import QtQuick
import Sorvane.Ui

Item {
    property var columns: []
    width: parent ? parent.width : 400
    height: 32
    GroupLabel { x: 16 - leftPadding; anchors.verticalCenter: parent.verticalCenter; text: columns[0] || "" }
    GroupLabel { x: 228 - leftPadding; anchors.verticalCenter: parent.verticalCenter; text: columns[1] || "" }
}
