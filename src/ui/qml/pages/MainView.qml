// The main window's content: the sidebar of sections with the status box, a rule, and the page of the
// selected section (made afresh on every change of section, so page state does not survive it).
import QtQuick
import Sorvane.Ui

Rectangle {
    id: main
    required property MainSelection selection
    required property StatusFacts status
    required property HistoryModel history
    required property RulesModel rules
    required property StyleModel style
    required property SettingsModel settingsModel
    required property OnboardingModel onboarding
    required property AboutModel about
    required property ModelFacts speechModel
    required property AppSettings settings
    required property Actions actions

    color: Theme.bgWindow
    implicitWidth: 1040
    implicitHeight: 720

    Rectangle {
        id: sidebar
        objectName: "sidebar"
        width: 220
        height: parent.height
        color: Theme.bgSidebar

        Column {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 2
            Item { width: 1; height: 48 }
            Logo { x: 4; size: 40 }
            Item { width: 1; height: 16 }
            Repeater {
                model: main.selection.sections
                delegate: Rectangle {
                    required property string modelData
                    readonly property bool selected: main.selection.section === modelData
                    objectName: "sidebar." + modelData
                    width: parent.width
                    height: 34
                    radius: 8
                    color: selected ? Theme.bgSelected : "transparent"
                    // In the Tab chain like the page's controls; Return or Space opens the section.
                    activeFocusOnTab: true
                    border.width: activeFocus ? 2 : 0
                    border.color: Theme.bgAccent
                    Keys.onReturnPressed: main.selection.section = modelData
                    Keys.onEnterPressed: main.selection.section = modelData
                    Keys.onSpacePressed: main.selection.section = modelData
                    Accessible.role: Accessible.PageTab
                    Accessible.name: main.selection.title(modelData)
                    Accessible.focusable: true
                    Accessible.onPressAction: main.selection.section = modelData
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 12
                        spacing: 10
                        Icon {
                            name: ({home: "home", dictionary: "book", snippets: "zap", style: "type",
                                    settings: "sliders", about: "info"})[modelData]
                            color: selected ? Theme.iconAccent : Theme.iconDefault
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: main.selection.title(modelData)
                            font: selected ? Theme.bodyEmphasized : Theme.body
                            color: Theme.textPrimary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: main.selection.section = modelData
                    }
                }
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            height: box.implicitHeight + 24
            radius: 8
            color: Theme.bgWindow
            border.color: Theme.borderDefault
            Column {
                id: box
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 4
                Row {
                    spacing: 8
                    StatusDot {
                        color: main.status.ready ? Theme.statusSuccess : Theme.statusWarning
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "sidebar.status"
                        text: main.status.sidebarTitle
                        font: Theme.bodyEmphasized
                        color: Theme.textPrimary
                        width: box.width - 16
                        elide: Text.ElideRight
                    }
                }
                Text { objectName: "sidebar.model"; text: main.speechModel.summary; font: Theme.caption; color: Theme.textSecondary
                    width: parent.width; elide: Text.ElideRight }
                Text { text: "No account, no word limits"; font: Theme.caption; color: Theme.textSecondary }
            }
        }
    }

    Rectangle {
        x: sidebar.width
        width: 1
        height: parent.height
        color: Theme.borderDefault
    }

    Loader {
        id: page
        objectName: "page"
        x: sidebar.width + 1
        width: parent.width - x
        height: parent.height
        sourceComponent: ({home: homePage, dictionary: dictionaryPage, snippets: snippetsPage, style: stylePage,
                           settings: settingsPage, about: aboutPage})[main.selection.section]
    }

    Component { id: homePage; HomePage { history: main.history; status: main.status; actions: main.actions } }
    Component { id: dictionaryPage; DictionaryPage { rules: main.rules; settings: main.settings } }
    Component { id: snippetsPage; SnippetsPage { rules: main.rules } }
    Component { id: stylePage; StylePage { style: main.style } }
    Component {
        id: settingsPage
        SettingsPage { model: main.settingsModel; settings: main.settings; status: main.status; onboarding: main.onboarding
            speechModel: main.speechModel }
    }
    Component { id: aboutPage; AboutPage { about: main.about; settings: main.settings } }
}
