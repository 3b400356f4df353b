// The settings page: every preference bound to the settings store, the permissions, the speech model's
// files, the history, the system rows and, after five clicks on the version line, developer options.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Basic.ScrollView {
    id: page
    required property SettingsModel model
    required property AppSettings settings
    required property StatusFacts status
    required property OnboardingModel onboarding
    required property ModelFacts speechModel
    contentWidth: availableWidth
    Component.onCompleted: model.refresh()
    Component.onDestruction: model.recorder.stop()

    Column {
        x: 32
        y: 32
        width: page.availableWidth - 64
        spacing: 12
        Column {
            spacing: 4
            Text { text: "Settings"; font: Theme.titleLarge; color: Theme.textPrimary }
            Text { text: "Shortcut, audio, and the model running on this computer. No account, no billing."; font: Theme.body; color: Theme.textSecondary }
        }

        GroupLabel { text: "Dictation"; topPadding: 8 }
        Card {
            width: parent.width
            SettingRow {
                title: "Shortcut"; subtitle: page.status.shortcutDetail
                KeyCap { label: page.status.keyLabel; anchors.verticalCenter: parent.verticalCenter }
                Dropdown {
                    identifier: "settings.dictationKey"
                    options: page.model.dictationKeyChoices
                    selection: page.settings.dictationKey
                    displayText: "Change"
                    onChosen: value => page.settings.dictationKey = value
                }
            }
            RowDivider {}
            SettingRow {
                title: "Start/stop dictation"; subtitle: page.model.toggleDetail
                Dropdown { identifier: "settings.toggleShortcut"; options: page.model.toggleChoices; selection: page.settings.toggleShortcut
                    onChosen: value => page.settings.toggleShortcut = value }
            }
            RowDivider {}
            SettingRow {
                title: "Paste last transcript"; subtitle: page.model.pasteDetail
                Dropdown { identifier: "settings.pasteShortcut"; options: page.model.pasteChoices; selection: page.settings.pasteShortcut
                    onChosen: value => page.settings.pasteShortcut = value }
            }
            RowDivider {}
            SettingRow {
                objectName: "settings.correctShortcut.row"
                title: "Correct last dictation"; subtitle: page.model.correctDetail
                KeyCap { objectName: "settings.correctShortcut.key"; label: page.model.correctSymbol; anchors.verticalCenter: parent.verticalCenter }
                SecondaryButton {
                    objectName: "settings.correctShortcut"
                    text: page.model.recorder.recording ? "Cancel" : "Change"
                    onClicked: page.model.recorder.recording ? page.model.recorder.stop() : page.model.recorder.start()
                }
            }
            RowDivider {}
            SettingRow {
                title: "Learn from my corrections"
                subtitle: "Fix a misheard word and it's written your way next time. Only the fix is kept, on this computer."
                ThemedToggle { identifier: "settings.learnFromCorrections"; isOn: page.settings.learnFromCorrections
                    onToggled: page.settings.learnFromCorrections = checked }
            }
            RowDivider {}
            SettingRow {
                title: "Mode"
                Segmented { identifier: "settings.dictationKeyMode"; selection: page.settings.dictationKeyMode
                    options: [{value: "hold", title: "Push-to-talk"}, {value: "toggle", title: "Hands-free"}]
                    onActivated: value => page.settings.dictationKeyMode = value }
            }
            RowDivider {}
            SettingRow {
                title: "Language"; subtitle: page.speechModel.languagesText
                Dropdown { identifier: "settings.language"; visible: page.speechModel.multilingual
                    options: page.speechModel.languageChoices; selection: page.speechModel.language
                    onChosen: value => page.speechModel.chooseLanguage(value) }
                Text {
                    objectName: "settings.languageFixed"
                    visible: !page.speechModel.multilingual
                    text: page.status.ready ? "English" : "Auto-detect"; font: Theme.body; color: Theme.textSecondary
                    ThemedToolTip { visible: languageHover.hovered; text: "The model in use speaks one language. Choose a multilingual model to dictate in others." }
                    HoverHandler { id: languageHover }
                }
            }
        }

        GroupLabel { text: "Audio"; topPadding: 8 }
        Card {
            width: parent.width
            SettingRow {
                title: "Microphone"
                Dropdown { identifier: "settings.microphone"; options: page.model.microphones; selection: page.settings.inputDeviceUID
                    onChosen: value => page.settings.inputDeviceUID = value }
            }
            RowDivider {}
            SettingRow { title: "Sounds"; subtitle: "Play a sound when dictation starts and stops"
                ThemedToggle { identifier: "settings.sounds"; isOn: page.settings.sounds; onToggled: page.settings.sounds = checked } }
            RowDivider {}
            SettingRow { title: "Mute media while dictating"; subtitle: "Silences music and videos while you talk"
                ThemedToggle { identifier: "settings.muteMedia"; isOn: page.settings.muteMediaWhileDictating
                    onToggled: page.settings.muteMediaWhileDictating = checked } }
        }

        GroupLabel { text: "Appearance"; topPadding: 8 }
        Card {
            width: parent.width
            SettingRow {
                title: "Theme"; subtitle: "Follow the system, or always light or dark"
                Segmented { identifier: "settings.appearance"; selection: page.settings.appearance
                    options: [{value: "system", title: "System"}, {value: "light", title: "Light"}, {value: "dark", title: "Dark"}]
                    onActivated: value => page.settings.appearance = value }
            }
        }

        GroupLabel { text: "On-device model"; topPadding: 8 }
        Card {
            width: parent.width
            SettingRow {
                title: "Speech model"; subtitle: page.speechModel.summary + " — " + page.status.settingsModelStatus
                objectName: "settings.modelStatus"
                SecondaryButton { objectName: "settings.modelDownload"; visible: !page.status.ready && !page.model.offline
                    && page.status.modelState !== "loading"; text: "Download"; onClicked: page.model.downloadModel() }
                Dropdown { identifier: "settings.model"; visible: !page.model.offline; options: page.speechModel.choices
                    selection: page.speechModel.chosen; onChosen: value => page.speechModel.choose(value) }
            }
            RowDivider { visible: page.speechModel.switching }
            SettingRow {
                objectName: "settings.modelSwitch"
                visible: page.speechModel.switching
                title: "Switching model"; subtitle: page.speechModel.switchText
                ThinProgress { value: page.speechModel.switchProgress; width: 120; anchors.verticalCenter: parent.verticalCenter }
                SecondaryButton { objectName: "settings.modelSwitchAction"; visible: page.speechModel.switchAction !== ""
                    text: page.speechModel.switchAction === "pause" ? "Pause" : page.speechModel.switchAction === "resume" ? "Resume" : "Retry"
                    onClicked: page.speechModel.switchButton() }
            }
            RowDivider {}
            SettingRow {
                title: "Downloaded models"; subtitle: page.model.diskUsage
                SecondaryButton {
                    objectName: "settings.modelManage"
                    text: "Manage…"
                    onClicked: manageMenu.popup()
                    ThemedMenu {
                        id: manageMenu
                        ThemedMenuItem { text: "Show in Files"; onTriggered: page.model.showModelFolder() }
                        ThemedMenuItem { text: "Re-download"; onTriggered: page.model.redownloadModel() }
                        ThemedMenuItem { text: "Delete…"; destructive: true; onTriggered: deleteModel.open() }
                    }
                }
            }
        }

        GroupLabel { text: "Privacy"; topPadding: 8 }
        Card {
            width: parent.width
            SettingRow {
                title: "Keep history"; subtitle: "Transcripts are stored only on this computer"
                Dropdown { identifier: "settings.retention"; options: page.model.retentionChoices; selection: page.settings.historyRetention
                    onChosen: value => page.settings.historyRetention = value }
            }
            RowDivider {}
            SettingRow {
                title: "Clear history"; subtitle: page.model.historyCount
                SecondaryButton { objectName: "settings.clearHistory"; text: "Clear…"; enabled: !page.model.historyEmpty
                    onClicked: clearHistory.open() }
            }
            RowDivider {}
            PermissionRows { onboarding: page.onboarding }
        }

        GroupLabel { text: "System"; topPadding: 8 }
        Card {
            width: parent.width
            SettingRow { title: "Launch at login"
                ThemedToggle { identifier: "settings.launchAtLogin"; isOn: page.settings.launchAtLogin
                    onToggled: page.settings.setLaunchAtLogin(checked) } }
            RowDivider {}
            SettingRow { title: "Show pill while idle"; subtitle: "Click it to start dictating"
                ThemedToggle { identifier: "settings.idlePill"; isOn: page.settings.showPillWhileIdle
                    onToggled: page.settings.showPillWhileIdle = checked } }
        }

        GroupLabel { text: "Developer options"; topPadding: 8; visible: page.settings.developerMode }
        Card {
            visible: page.settings.developerMode
            width: parent.width
            SettingRow { title: "Onboarding"; subtitle: "Start the welcome flow again from the first step"
                SecondaryButton { objectName: "developer.resetOnboarding"; text: "Reset…"; onClicked: page.model.resetOnboarding() } }
            RowDivider {}
            SettingRow { title: "Click the version 5 times to show them again"
                SecondaryButton { objectName: "developer.hide"; text: "Hide"; onClicked: page.settings.developerMode = false } }
        }

        Text {
            objectName: "settings.version"
            text: page.model.version
            font: Theme.caption
            color: Theme.textTertiary
            MouseArea { anchors.fill: parent; onClicked: page.model.versionClicked() }
        }
        Item { width: 1; height: 20 }
    }

    ConfirmSheet {
        id: clearHistory
        objectName: "settings.clearHistory.confirm"
        title: "Delete all dictation history?"
        confirmTitle: "Delete History"
        onConfirmed: page.model.clearHistory()
    }
    ConfirmSheet {
        id: deleteModel
        title: "Delete the speech model?"
        message: "Dictation stops working until it's downloaded again (" + page.speechModel.sizeText + ")."
        confirmTitle: "Delete Model"
        onConfirmed: page.model.deleteModel()
    }
}
