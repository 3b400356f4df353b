// One of the home page's statistics: a title, the value (carrying the accessibility identifier) and a
// note; a blank note keeps the cards the same height.
import QtQuick
import Sorvane.Ui

Rectangle {
    property string title
    property string value
    property string note
    property string valueId
    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.bgSidebar
    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 4
        Text { text: title; font: Theme.subheadline; color: Theme.textSecondary }
        Text { objectName: valueId; text: value; font: Theme.titleLarge; color: Theme.textPrimary; Accessible.name: value }
        Text { text: note === "" ? " " : note; font: Theme.caption; color: Theme.textTertiary; width: parent.width; elide: Text.ElideRight }
    }
}
