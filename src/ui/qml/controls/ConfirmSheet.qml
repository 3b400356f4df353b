// A confirmation sheet: a question, an optional message, Cancel (Escape) and a destructive button.
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Sorvane.Ui

Basic.Popup {
    id: sheet
    property string title
    property string message
    property string confirmTitle
    signal confirmed()

    modal: true
    focus: true
    anchors.centerIn: T.Overlay.overlay
    width: 380
    padding: 24
    background: Rectangle { color: Theme.bgWindow; radius: 12; border.color: Theme.borderDefault }
    contentItem: Column {
        width: sheet.availableWidth
        spacing: 12
        Text { text: sheet.title; font: Theme.headline; color: Theme.textPrimary; width: sheet.availableWidth; wrapMode: Text.Wrap }
        Text { visible: sheet.message !== ""; text: sheet.message; font: Theme.body; color: Theme.textSecondary; width: sheet.availableWidth; wrapMode: Text.Wrap }
        Row {
            anchors.right: parent.right
            spacing: 8
            SecondaryButton { text: "Cancel"; onClicked: sheet.close() }
            PrimaryButton {
                objectName: "confirm.destructive"
                text: sheet.confirmTitle
                fill: Theme.bgDanger
                onClicked: { sheet.confirmed(); sheet.close() }
            }
        }
    }
}
