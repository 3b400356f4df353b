// Every shared component, colour, font style and icon on one page: the developer's gallery and the
// source of the component screenshots.
import QtQuick
import Sorvane.Ui

Rectangle {
    id: gallery
    implicitWidth: 860
    implicitHeight: columns.height + 48
    color: Theme.bgSidebar

    property bool toggleOn: true
    property string appearance: "system"
    property string microphone: "default"

    Row {
        id: columns
        x: 24
        y: 24
        spacing: 24

        // Left: identity, type, colours and icons.
        Column {
            width: 400
            spacing: 12

            Row {
                spacing: 14
                Logo {}
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        text: "Sorvane"
                        font: Theme.wordmark
                        color: Theme.textPrimary
                    }
                    Text {
                        text: "Components, " + (Theme.dark ? "dark" : "light")
                        font: Theme.subheadline
                        color: Theme.textSecondary
                    }
                }
            }

            GroupLabel {
                text: "Type"
                topPadding: 8
            }
            Card {
                width: parent.width
                Column {
                    width: parent.width
                    padding: 16
                    spacing: 6
                    Repeater {
                        model: Theme.fontNames
                        Text {
                            required property string modelData
                            text: modelData
                            font: Theme[modelData]
                            color: Theme.textPrimary
                        }
                    }
                }
            }

            GroupLabel {
                text: "Colours"
                topPadding: 8
            }
            Card {
                width: parent.width
                Grid {
                    width: parent.width
                    padding: 12
                    columns: 2
                    columnSpacing: 8
                    rowSpacing: 6
                    Repeater {
                        model: Theme.colorNames
                        Row {
                            required property string modelData
                            width: 180
                            spacing: 8
                            Rectangle {
                                width: 18
                                height: 18
                                radius: 5
                                color: Theme[modelData]
                                border.width: 1
                                border.color: Theme.borderDefault
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData
                                font: Theme.caption
                                color: Theme.textSecondary
                            }
                        }
                    }
                }
            }

            GroupLabel {
                text: "Icons"
                topPadding: 8
            }
            Card {
                width: parent.width
                Grid {
                    width: parent.width
                    padding: 12
                    columns: 5
                    columnSpacing: 4
                    rowSpacing: 10
                    Repeater {
                        model: Theme.iconNames
                        Column {
                            required property string modelData
                            width: 71
                            spacing: 4
                            Icon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: modelData
                                size: 20
                                color: Theme.iconDefault
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData
                                font: Theme.caption
                                color: Theme.textTertiary
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }

        // Right: rows, controls and small pieces.
        Column {
            width: gallery.width - 48 - 24 - 400
            spacing: 12

            GroupLabel {
                text: "Settings rows"
            }
            Card {
                width: parent.width
                SettingRow {
                    icon: "mic"
                    title: "Microphone"
                    subtitle: "Used for every dictation"
                    Dropdown {
                        identifier: "gallery.microphone"
                        options: [{ value: "default", title: "System Default" }, { value: "usb", title: "USB Headset" }]
                        selection: gallery.microphone
                        onChosen: value => gallery.microphone = value
                    }
                }
                RowDivider {}
                SettingRow {
                    icon: "sliders"
                    title: "Theme"
                    subtitle: "Follow the system"
                    Segmented {
                        identifier: "gallery.appearance"
                        options: [{ value: "system", title: "System" }, { value: "light", title: "Light" }, { value: "dark", title: "Dark" }]
                        selection: gallery.appearance
                        onActivated: value => gallery.appearance = value
                    }
                }
                RowDivider {}
                SettingRow {
                    icon: "book"
                    title: "Learn from corrections"
                    ThemedToggle {
                        identifier: "gallery.toggle"
                        isOn: gallery.toggleOn
                        onToggled: gallery.toggleOn = checked
                    }
                }
                RowDivider {}
                SettingRow {
                    icon: "keyboard"
                    title: "Dictation key"
                    subtitle: "Hold to talk, release to insert"
                    KeyCap {
                        label: "Right Ctrl"
                    }
                }
                RowDivider {}
                SettingRow {
                    title: "Paste last transcript"
                    Row {
                        spacing: 4
                        KeyCap {
                            label: "Ctrl"
                        }
                        KeyCap {
                            label: "Alt"
                        }
                        KeyCap {
                            label: "V"
                        }
                    }
                }
                RowDivider {}
                SettingRow {
                    title: "Off"
                    subtitle: "A switch that is off"
                    ThemedToggle {
                        identifier: "gallery.toggleOff"
                        isOn: false
                    }
                }
            }

            GroupLabel {
                text: "Buttons"
                topPadding: 8
            }
            Card {
                width: parent.width
                Flow {
                    width: parent.width
                    padding: 16
                    spacing: 10
                    PrimaryButton {
                        text: "Finish Setup"
                    }
                    SecondaryButton {
                        text: "Back"
                    }
                    PrimaryButton {
                        text: "Disabled"
                        enabled: false
                    }
                    SecondaryButton {
                        text: "Disabled"
                        enabled: false
                    }
                    IconButton {
                        iconName: "copy"
                        text: "Copy"
                    }
                    IconButton {
                        iconName: "trash"
                        text: "Delete"
                    }
                    IconButton {
                        iconName: "plus"
                        text: "Add"
                    }
                }
            }

            GroupLabel {
                text: "Status and progress"
                topPadding: 8
            }
            Card {
                width: parent.width
                Column {
                    width: parent.width
                    padding: 16
                    spacing: 14
                    Row {
                        spacing: 10
                        Repeater {
                            model: ["statusSuccess", "statusWarning", "statusDanger"]
                            Row {
                                required property string modelData
                                spacing: 6
                                StatusDot {
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: Theme[modelData]
                                }
                                Text {
                                    text: modelData
                                    font: Theme.subheadline
                                    color: Theme.textSecondary
                                }
                            }
                        }
                    }
                    Row {
                        spacing: 12
                        ThinProgress {
                            anchors.verticalCenter: parent.verticalCenter
                            value: 0.42
                        }
                        Text {
                            text: "Downloading model… 42%"
                            font: Theme.subheadline
                            color: Theme.textSecondary
                        }
                    }
                    Row {
                        spacing: 24
                        StepDots {
                            anchors.verticalCenter: parent.verticalCenter
                            count: 5
                            current: 1
                        }
                        Row {
                            spacing: 6
                            TagView {
                                label: "Work"
                            }
                            TagView {
                                label: "E-mail"
                            }
                            TagView {
                                label: "sounds like"
                            }
                        }
                    }
                    Row {
                        spacing: 8
                        Repeater {
                            model: ["home", "book", "zap", "shield", "download"]
                            IconTile {
                                required property string modelData
                                icon: modelData
                            }
                        }
                        IconTile {
                            icon: "mic"
                            background: Theme.bgSelected
                            foreground: Theme.iconAccent
                        }
                    }
                }
            }
        }
    }
}
