// A small tag: a short label on a subtle rounded background, padded 8 across and 4 above and below; a
// label longer than the tag's width is shortened at its end.
import QtQuick
import Sorvane.Ui

Rectangle {
    id: tag
    property alias label: text.text
    readonly property int horizontalPadding: 8
    readonly property int verticalPadding: 4

    implicitWidth: text.implicitWidth + 2 * horizontalPadding
    implicitHeight: text.implicitHeight + 2 * verticalPadding
    radius: 6
    color: Theme.bgSubtle
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Text {
        id: text
        anchors.centerIn: parent
        width: Math.min(implicitWidth, tag.width - 2 * tag.horizontalPadding)
        elide: Text.ElideRight
        font: Theme.subheadline
        color: Theme.textSecondary
    }
}
