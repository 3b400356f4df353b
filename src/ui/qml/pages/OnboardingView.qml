// The first-run onboarding: welcome, setup (permissions, dictation key, mode, speech model) and a
// practice dictation into a box of this window. The step is kept in the settings.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Rectangle {
    id: view
    required property OnboardingModel onboarding
    required property StatusFacts status
    required property SettingsModel settingsModel
    required property ModelFacts speechModel
    required property AppSettings settings
    color: Theme.bgWindow
    implicitWidth: 720
    implicitHeight: 580

    StepDots { count: 3; current: view.onboarding.stepIndex; anchors.horizontalCenter: parent.horizontalCenter; y: 24 }

    // Welcome
    Column {
        visible: view.onboarding.step === "welcome"
        anchors.centerIn: parent
        width: parent.width - 96
        spacing: 16
        Logo { objectName: "onboarding.appIcon"; size: 64; anchors.horizontalCenter: parent.horizontalCenter }
        Text { text: "Welcome to Sorvane"; font: Theme.titleLarge; color: Theme.textPrimary; anchors.horizontalCenter: parent.horizontalCenter }
        Text { text: "Talk instead of type — in any app on your computer."; font: Theme.body; color: Theme.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
        Row {
            id: features
            // The cards share the height of the tallest one's content, padded like its sides.
            readonly property real tallest: {
                let h = 0;
                for (let i = 0; i < featureCards.count; ++i) {
                    const card = featureCards.itemAt(i);
                    if (card) h = Math.max(h, card.contentHeight);
                }
                return h;
            }
            spacing: 12
            anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                id: featureCards
                model: [{t: "Works everywhere", d: "Mail, Slack, Notes, your editor — any text field.", i: "app-window"},
                        {t: "100% on-device", d: "Audio never leaves your computer. Works offline.", i: "shield"},
                        {t: "No limits", d: "No account, no word caps. Dictate all day.", i: "infinity"}]
                Rectangle {
                    required property var modelData
                    readonly property real contentHeight: feature.implicitHeight
                    objectName: "onboarding.feature"
                    width: 180; height: features.tallest + 2 * feature.y; radius: 12
                    color: Theme.bgWindow
                    border.color: Theme.borderDefault
                    Column {
                        id: feature
                        x: 16; y: 16; width: parent.width - 32; spacing: 6
                        IconTile { objectName: "onboarding.feature.icon"; icon: modelData.i; size: 32; iconSize: 18
                            background: Theme.bgSelected; foreground: Theme.iconAccent }
                        Item { width: 1; height: 2 }
                        Text { text: modelData.t; font: Theme.bodyEmphasized; color: Theme.textPrimary }
                        Text { text: modelData.d; font: Theme.subheadline; color: Theme.textSecondary; width: parent.width; wrapMode: Text.Wrap }
                    }
                }
            }
        }
        PrimaryButton { objectName: "onboarding.next"; text: "Get Started"; anchors.horizontalCenter: parent.horizontalCenter
            onClicked: view.onboarding.goTo(1) }
    }

    // Setup
    Column {
        visible: view.onboarding.step === "setup"
        x: 48; y: 52
        width: parent.width - 96
        spacing: 12
        Text { text: "Set up Sorvane"; font: Theme.titleMedium; color: Theme.textPrimary }
        Text { text: view.onboarding.setupLine; font: Theme.body; color: Theme.textSecondary }
        Card {
            width: parent.width
            PermissionRows { onboarding: view.onboarding }
            RowDivider {}
            SettingRow {
                title: "Dictation shortcut"; subtitle: view.status.shortcutDetail
                KeyCap { label: view.status.keyLabel; anchors.verticalCenter: parent.verticalCenter }
                Dropdown { identifier: "onboarding.shortcut"; options: view.settingsModel.dictationKeyChoices; selection: view.settings.dictationKey
                    displayText: "Change"; onChosen: value => view.settings.dictationKey = value }
            }
            RowDivider { visible: view.settingsModel.toggleTaken }
            SettingRow {
                // Only when the start/stop shortcut could not be had: says so and offers another.
                objectName: "onboarding.toggleShortcut.row"
                visible: view.settingsModel.toggleTaken
                title: "Start/stop dictation"; subtitle: view.settingsModel.toggleDetail
                Dropdown { identifier: "onboarding.toggleShortcut"; options: view.settingsModel.toggleChoices; selection: view.settings.toggleShortcut
                    onChosen: value => view.settings.toggleShortcut = value }
            }
            RowDivider {}
            SettingRow {
                title: "Mode"
                Segmented { identifier: "onboarding.mode"; selection: view.settings.dictationKeyMode
                    options: [{value: "hold", title: "Push-to-talk"}, {value: "toggle", title: "Hands-free"}]
                    onActivated: value => view.settings.dictationKeyMode = value }
            }
            RowDivider {}
            SettingRow {
                title: "Speech model"; subtitle: view.speechModel.summary
                Column {
                    spacing: 4
                    // Wide enough for the ready line ("Ready. 141 MB on this computer.") on one line; a
                    // longer error wraps below it.
                    ThinProgress { objectName: "onboarding.modelProgress"; value: view.status.onboardingModelProgress; width: 200 }
                    Text { objectName: "onboarding.modelStatus"; text: view.status.onboardingModelStatus; font: Theme.caption; color: Theme.textSecondary
                        width: 200; wrapMode: Text.Wrap }
                }
                SecondaryButton { objectName: "onboarding.retry"; visible: view.status.modelState === "error"; text: "Retry"; onClicked: view.settingsModel.downloadModel() }
                SecondaryButton { objectName: "onboarding.pause"; visible: view.status.modelState === "downloading"; text: "Pause"; onClicked: view.settingsModel.pauseDownload() }
                SecondaryButton { objectName: "onboarding.resume"; visible: view.status.modelState === "paused"; text: "Resume"; onClicked: view.settingsModel.downloadModel() }
                Text { visible: view.status.modelState === "ready"; text: "Ready"; font: Theme.bodyEmphasized; color: Theme.statusSuccess }
            }
            RowDivider { visible: recommendation.visible }
            SettingRow {
                id: recommendation
                objectName: "onboarding.recommendedModel"
                visible: !view.speechModel.recommendedChosen || view.speechModel.switching
                title: view.speechModel.switching ? "Setting up " + view.speechModel.recommendedName
                                                  : "Recommended: " + view.speechModel.recommendedName
                subtitle: view.speechModel.switching ? view.speechModel.switchText
                                                     : "More accurate, with its own punctuation · " + view.speechModel.recommendedSize
                                                       + " download, then offline"
                ThinProgress { visible: view.speechModel.switching; value: view.speechModel.switchProgress; width: 120
                    anchors.verticalCenter: parent.verticalCenter }
                SecondaryButton { objectName: "onboarding.downloadRecommended"; visible: !view.speechModel.switching
                    text: "Download"; onClicked: view.speechModel.chooseRecommended() }
                SecondaryButton { objectName: "onboarding.switchAction"; visible: view.speechModel.switchAction !== ""
                    text: view.speechModel.switchAction === "pause" ? "Pause" : view.speechModel.switchAction === "resume" ? "Resume" : "Retry"
                    onClicked: view.speechModel.switchButton() }
            }
        }
    }

    // Practice
    Column {
        id: practice
        visible: view.onboarding.step === "tryIt"
        onVisibleChanged: visible ? view.onboarding.beginPractice() : view.onboarding.endPractice()
        Component.onCompleted: if (visible) view.onboarding.beginPractice()
        x: 48; y: 52
        width: parent.width - 96
        spacing: 12
        Text { text: "Try your first dictation"; font: Theme.titleMedium; color: Theme.textPrimary }
        Text { text: view.status.practiceInstruction; font: Theme.body; color: Theme.textSecondary; width: parent.width; wrapMode: Text.Wrap }
        Rectangle {
            width: parent.width
            height: 160
            radius: 8
            color: Theme.bgSubtle
            FocusRing { shown: tryText.activeFocus; z: 1 }
            Basic.TextArea {
                id: tryText
                objectName: "onboarding.tryText"
                anchors.fill: parent
                anchors.margins: 8
                // The model holds the text; a dictation appended there leaves the caret after it, where
                // the next words go (setting the text alone would put the caret back at the start).
                Component.onCompleted: text = view.onboarding.practiceText
                onTextChanged: view.onboarding.practiceText = text
                Connections {
                    target: view.onboarding
                    function onPracticeTextChanged() {
                        if (tryText.text === view.onboarding.practiceText) return;
                        tryText.text = view.onboarding.practiceText;
                        tryText.cursorPosition = tryText.length;
                    }
                }
                font: Theme.body
                color: Theme.textPrimary
                wrapMode: TextEdit.Wrap
                background: null
                Accessible.name: "Practice"
            }
        }
        Text { text: "“Hey, this is my first message with Sorvane — pretty fast, right?”"; font: Theme.bodyEmphasized; color: Theme.textPrimary; width: parent.width; wrapMode: Text.Wrap }
        Text { objectName: "onboarding.result"; text: view.onboarding.result; font: Theme.body; color: Theme.statusSuccess }
        Text { visible: !view.status.ready; text: "Loading model…"; font: Theme.subheadline; color: Theme.textTertiary }
    }
    Timer { interval: 0; running: practice.visible; onTriggered: tryText.forceActiveFocus() }

    // Footer
    Item {
        visible: view.onboarding.step !== "welcome"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // Aligned with the steps' content, which sits 48 in from the sides.
        anchors.leftMargin: 48
        anchors.rightMargin: 48
        anchors.bottomMargin: 24
        height: 36
        SecondaryButton { objectName: "onboarding.back"; text: "Back"; onClicked: view.onboarding.goTo(view.onboarding.stepIndex - 1) }
        Row {
            anchors.right: parent.right
            spacing: 12
            Text {
                visible: view.onboarding.step === "setup" && !view.onboarding.canContinue
                text: "Microphone and Accessibility are required"
                font: Theme.subheadline
                color: Theme.statusWarning
                anchors.verticalCenter: parent.verticalCenter
            }
            PrimaryButton { objectName: "onboarding.next"; visible: view.onboarding.step === "setup"; text: "Continue"
                enabled: view.onboarding.canContinue; onClicked: view.onboarding.goTo(2) }
            PrimaryButton { objectName: "onboarding.finish"; visible: view.onboarding.step === "tryIt"; text: "Finish Setup"
                onClicked: view.onboarding.finish() }
        }
    }
}
