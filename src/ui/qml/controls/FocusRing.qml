// The keyboard-focus ring of a text field: an accent outline over the field's frame (its parent),
// shown while the field has the active focus.
import QtQuick
import Sorvane.Ui

Rectangle {
    property bool shown

    anchors.fill: parent
    radius: parent.radius !== undefined ? parent.radius : 6
    color: "transparent"
    border.width: 2
    border.color: Theme.bgAccent
    visible: shown
}
