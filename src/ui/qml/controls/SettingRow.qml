// One row of a settings card: an optional icon tile, the title over an optional subtitle, and the
// trailing control (the row's children).
import QtQuick
import Sorvane.Ui

Item {
    id: row
    property string title
    property string subtitle
    property string icon
    default property alias trailing: trailingSlot.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: Math.max(52, Math.max(texts.height, trailingSlot.height) + 24)
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    IconTile {
        id: tile
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: row.icon !== ""
        icon: row.icon
    }
    Column {
        id: texts
        anchors.left: tile.visible ? tile.right : parent.left
        anchors.leftMargin: tile.visible ? 12 : 16
        anchors.right: trailingSlot.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.title
            font: Theme.body
            color: Theme.textPrimary
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: row.subtitle !== ""
            text: row.subtitle
            font: Theme.subheadline
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
    }
    Row {
        id: trailingSlot
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
