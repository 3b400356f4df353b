// The home page: greeting and the dictation button, the week's statistics, the search box and the list
// of past dictations (drawn lazily), each with copy, edit (a sheet that learns the fix) and delete.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Item {
    id: home
    required property HistoryModel history
    required property StatusFacts status
    required property Actions actions

    Column {
        id: top
        x: 32
        y: 32
        width: parent.width - 64
        spacing: 20

        Item {
            width: parent.width
            height: Math.max(heading.height, dictate.height)
            Column {
                id: heading
                spacing: 4
                Text { text: home.status.greeting(); font: Theme.titleLarge; color: Theme.textPrimary }
                Text { objectName: "home.subtitle"; text: home.status.homeSubtitle; font: Theme.body; color: Theme.textSecondary }
            }
            PrimaryButton {
                id: dictate
                objectName: "home.dictate"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: home.status.dictateTitle
                enabled: home.status.ready
                onClicked: home.actions.toggleDictationToClipboard()
            }
        }

        Row {
            id: stats
            width: parent.width
            spacing: 12
            readonly property real cardWidth: (width - 2 * spacing) / 3
            StatCard { width: stats.cardWidth; title: "Words this week"; value: home.history.words; note: home.history.wordsNote; valueId: "stat.words" }
            StatCard { width: stats.cardWidth; title: "Average speed"; value: home.history.speed; note: home.history.speedNote; valueId: "stat.speed" }
            StatCard { width: stats.cardWidth; title: "Time saved"; value: home.history.saved; note: "This week"; valueId: "stat.saved" }
        }

        Item {
            width: parent.width
            height: search.height
            Text { text: "Recent"; font: Theme.headline; color: Theme.textPrimary; anchors.verticalCenter: parent.verticalCenter }
            Rectangle {
                id: search
                anchors.right: parent.right
                width: 220
                height: 30
                radius: 6
                color: Theme.bgSubtle
                FocusRing { objectName: "history.search.focusRing"; shown: query.activeFocus }
                Icon { name: "search"; color: Theme.iconDefault; x: 8; anchors.verticalCenter: parent.verticalCenter }
                Basic.TextField {
                    id: query
                    objectName: "history.search"
                    x: 30
                    width: parent.width - 38
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: "Search transcripts"
                    placeholderTextColor: Theme.textTertiary
                    font: Theme.body
                    color: Theme.textPrimary
                    background: null
                    padding: 0
                    Accessible.name: "Search transcripts"
                    onTextChanged: home.history.query = text
                    Component.onCompleted: home.history.query = ""
                }
            }
        }
    }

    Card {
        objectName: "history.empty"
        visible: home.history.count === 0
        x: 32
        y: top.y + top.height + 20
        width: parent.width - 64
        Column {
            width: parent.width
            spacing: 8
            topPadding: 32
            bottomPadding: 32
            Icon { name: query.text === "" ? "mic" : "search"; size: 20; color: Theme.iconDefault; anchors.horizontalCenter: parent.horizontalCenter }
            Text { objectName: "history.empty.title"; text: home.history.emptyTitle; font: Theme.bodyEmphasized; color: Theme.textPrimary; anchors.horizontalCenter: parent.horizontalCenter }
            Text { objectName: "history.empty.line"; visible: !home.history.loading; text: home.status.emptyHistoryLine; font: Theme.subheadline; color: Theme.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
        }
    }

    Rectangle {
        visible: home.history.count > 0
        x: 32
        y: top.y + top.height + 20
        width: parent.width - 64
        height: Math.min(list.contentHeight + 2, parent.height - y - 32)
        radius: 12
        color: Theme.bgWindow
        border.color: Theme.borderDefault
        clip: true
        ListView {
            id: list
            objectName: "history.list"
            anchors.fill: parent
            anchors.margins: 1
            model: home.history
            boundsBehavior: Flickable.StopAtBounds
            Basic.ScrollBar.vertical: Basic.ScrollBar {}
            delegate: TranscriptRow {
                width: list.width
                onEdit: (row, text) => { sheet.row = row; sheet.original = text; sheet.open() }
                model: home.history
            }
        }
    }

    Basic.Popup {
        id: sheet
        property int row: -1
        property string original
        objectName: "history.sheet"
        modal: true
        focus: true
        anchors.centerIn: parent
        width: 520
        height: 240
        padding: 0
        background: Rectangle { color: Theme.bgWindow; radius: 12; border.color: Theme.borderDefault }
        contentItem: Loader {
            active: sheet.opened
            sourceComponent: CorrectLastView {
                // The sheet's rounded, outlined background shows through.
                color: "transparent"
                title: "Edit Dictation"
                original: sheet.original
                onSaved: text => { home.history.correct(sheet.row, text); sheet.close() }
                onCancelled: sheet.close()
            }
        }
    }
}
