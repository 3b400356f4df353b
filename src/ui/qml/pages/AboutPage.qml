// The About page: the version with the update action that fits, what is new, automatic updates, and the
// way into the acknowledgements.
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Sorvane.Ui

Basic.ScrollView {
    id: page
    required property AboutModel about
    required property AppSettings settings
    property bool whatsNewOpen: false
    contentWidth: availableWidth

    Column {
        x: 32
        y: 32
        width: page.availableWidth - 64
        spacing: 16
        Column {
            spacing: 4
            Text { text: "About"; font: Theme.titleLarge; color: Theme.textPrimary }
            Text { text: "Your version, updates, and what Sorvane is built on."; font: Theme.body; color: Theme.textSecondary }
        }
        Card {
            width: parent.width
            SettingRow {
                objectName: "about.versionRow"
                title: "Version"
                subtitle: page.about.versionRow
                Accessible.description: page.about.versionRow
                PrimaryButton { objectName: "about.restartToUpdate"; visible: page.about.versionAction === "restart"
                    text: "Restart to Update"; onClicked: page.about.restartToUpdate() }
                SecondaryButton { objectName: "about.checkForUpdates"; visible: page.about.versionAction === "check"
                    text: "Check for Updates"; onClicked: page.about.checkForUpdates() }
            }
            RowDivider { visible: page.about.updatesNote !== "" }
            SettingRow {
                objectName: "about.updatesNote"
                visible: page.about.updatesNote !== ""
                height: visible ? implicitHeight : 0
                title: "Updates"
                subtitle: page.about.updatesNote
                Accessible.description: page.about.updatesNote
            }
            RowDivider {}
            Item {
                objectName: "about.whatsNew"
                width: parent.width
                height: whatsNewRow.height
                Accessible.role: Accessible.Button
                Accessible.name: "What's new"
                Accessible.onPressAction: page.whatsNewOpen = !page.whatsNewOpen
                SettingRow {
                    id: whatsNewRow
                    title: "What's new"
                    subtitle: "Changes in " + page.about.whatsNewVersion
                    Icon { name: page.whatsNewOpen ? "chevron-down" : "chevron-right"; size: 12; color: Theme.iconDefault }
                }
                MouseArea { anchors.fill: parent; onClicked: page.whatsNewOpen = !page.whatsNewOpen }
            }
            Column {
                objectName: "about.whatsNew.changes"
                visible: page.whatsNewOpen
                x: 16
                width: parent.width - 32
                bottomPadding: 12
                spacing: 4
                Repeater {
                    model: page.about.changes
                    Row {
                        required property string modelData
                        spacing: 8
                        Text { text: "•"; font: Theme.body; color: Theme.textTertiary }
                        Text { text: modelData; font: Theme.body; color: Theme.textSecondary; width: page.availableWidth - 120; wrapMode: Text.Wrap }
                    }
                }
            }
            RowDivider { visible: page.about.showsUpdateRows }
            SettingRow {
                visible: page.about.showsUpdateRows
                height: visible ? implicitHeight : 0
                title: "Automatic updates"; subtitle: "Download new versions in the background"
                ThemedToggle { identifier: "about.automaticUpdates"; isOn: page.settings.automaticUpdates
                    onToggled: page.settings.automaticUpdates = checked }
            }
            RowDivider {}
            SettingRow {
                title: "Acknowledgements"; subtitle: "Libraries, models and credits"
                SecondaryButton { objectName: "about.acknowledgements"; text: "Show"; enabled: page.about.hasAcknowledgements
                    onClicked: acknowledgements.open() }
            }
        }
    }

    Basic.Popup {
        id: acknowledgements
        modal: true
        focus: true
        anchors.centerIn: T.Overlay.overlay
        width: 560
        height: Math.min(620, page.height - 40)
        padding: 0
        background: Rectangle { color: Theme.bgWindow; radius: 12; border.color: Theme.borderDefault }
        contentItem: Loader {
            active: acknowledgements.opened
            sourceComponent: AcknowledgementsView { about: page.about; onDone: acknowledgements.close() }
        }
    }
}
