// The card shown instead of an empty list of rules.
import QtQuick
import Sorvane.Ui

Card {
    id: empty
    property string icon
    property string title
    property string message
    width: parent ? parent.width : 400
    Accessible.role: Accessible.Grouping
    Accessible.name: title
    Column {
        width: parent.width
        topPadding: 32
        bottomPadding: 32
        spacing: 8
        Icon { name: empty.icon; size: 20; color: Theme.iconDefault; anchors.horizontalCenter: parent.horizontalCenter }
        Text { text: empty.title; font: Theme.bodyEmphasized; color: Theme.textPrimary; anchors.horizontalCenter: parent.horizontalCenter }
        Text { text: empty.message; font: Theme.subheadline; color: Theme.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
    }
}
