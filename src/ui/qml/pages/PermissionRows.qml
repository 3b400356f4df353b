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
}
