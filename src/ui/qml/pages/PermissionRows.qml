// One row per permission: "Granted", or a "Grant Access" button that asks for it.
import QtQuick
import Sorvane.Ui

Column {
    id: rows
    required property OnboardingModel onboarding
    width: parent ? parent.width : 400
    Repeater {
        model: rows.onboarding.permissionRows
        Column {
            required property var modelData
            required property int index
            width: rows.width
            RowDivider { visible: index > 0 }
            SettingRow {
                objectName: "permission." + modelData.name
                title: modelData.title
                subtitle: modelData.detail
                Text { visible: modelData.granted; text: "Granted"; font: Theme.bodyEmphasized; color: Theme.statusSuccess }
                SecondaryButton {
                    objectName: "permission." + modelData.name + ".grant"
                    visible: !modelData.granted
                    text: "Grant Access"
                    onClicked: rows.onboarding.requestPermission(modelData.name)
                }
            }
        }
    }
    // On Wayland: what typing into apps without accessibility needs here.
    Text {
        objectName: "permission.keystrokes"
        visible: text.length > 0
        width: rows.width
        topPadding: 8
        text: rows.onboarding.keystrokeNote
        wrapMode: Text.Wrap
        font: Theme.subheadline
        color: Theme.textSecondary
    }
}
