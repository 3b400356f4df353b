// The acknowledgements: the credits and the libraries Sorvane ships with, each library unfolding to its
// licence text (one at a time).
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Rectangle {
    id: view
    required property AboutModel about
    property string open: ""
    signal done()
    objectName: "acknowledgements"
    color: Theme.bgWindow
    radius: 12

    Item {
        id: header
        width: parent.width
        height: headerText.height + 48
        Column {
            id: headerText
            x: 24
            y: 24
            width: parent.width - 140
            spacing: 2
            Text { text: "Acknowledgements"; font: Theme.titleMedium; color: Theme.textPrimary }
            Text { width: parent.width; wrapMode: Text.Wrap; text: "Sorvane is built on the work of these people and projects. Thank you."; font: Theme.body; color: Theme.textSecondary }
        }
        SecondaryButton { objectName: "acknowledgements.done"; text: "Done"; anchors.right: parent.right; anchors.rightMargin: 24; anchors.verticalCenter: parent.verticalCenter
            onClicked: view.done() }
    }
    Basic.ScrollView {
        y: header.height
        width: parent.width
        height: parent.height - header.height
        contentWidth: availableWidth
        clip: true
        Column {
            x: 24
            width: view.width - 48
            spacing: 16
            bottomPadding: 24
            GroupLabel { text: "Credits" }
            Card {
                width: parent.width
                Repeater {
                    model: view.about.credits
                    Column {
                        required property var modelData
                        required property int index
                        width: parent.width
                        objectName: "acknowledgements.credit." + modelData.name
                        RowDivider { visible: index > 0 }
                        Column {
                            x: 16
                            width: parent.width - 32
                            topPadding: 12
                            bottomPadding: 12
                            spacing: 4
                            Item {
                                width: parent.width
                                height: creditName.height
                                Row {
                                    id: creditName
                                    spacing: 6
                                    Text { text: modelData.name; font: Theme.bodyEmphasized; color: Theme.textPrimary }
                                    Text { text: "by " + modelData.by; font: Theme.body; color: Theme.textSecondary }
                                }
                                TagView { anchors.right: parent.right; label: modelData.licence }
                            }
                            Text { width: parent.width; wrapMode: Text.Wrap; text: modelData.note; font: Theme.subheadline; color: Theme.textSecondary }
                            Text { visible: modelData.link !== ""; text: modelData.link; font: Theme.caption; color: Theme.textAccent
                                MouseArea { anchors.fill: parent; onClicked: Qt.openUrlExternally(modelData.url) } }
                        }
                    }
                }
            }
            GroupLabel { text: "Open-source libraries (" + view.about.libraries.length + ")" }
            Card {
                width: parent.width
                Repeater {
                    model: view.about.libraries
                    Column {
                        id: library
                        required property var modelData
                        required property int index
                        readonly property bool unfolded: view.open === modelData.name
                        width: parent.width
                        RowDivider { visible: library.index > 0 }
                        Item {
                            objectName: "acknowledgements.library." + library.modelData.name
                            width: parent.width
                            height: 36
                            Row {
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 8
                                Icon { name: library.unfolded ? "chevron-down" : "chevron-right"; size: 12; color: Theme.iconDefault; anchors.verticalCenter: parent.verticalCenter }
                                Text { text: library.modelData.name; font: Theme.body; color: Theme.textPrimary }
                                Text { text: library.modelData.version; font: Theme.caption; color: Theme.textTertiary; anchors.verticalCenter: parent.verticalCenter }
                            }
                            Text { anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter
                                text: library.modelData.licence; font: Theme.caption; color: Theme.textSecondary }
                            MouseArea { anchors.fill: parent; onClicked: view.open = library.unfolded ? "" : library.modelData.name }
                        }
                        Column {
                            visible: library.unfolded
                            x: 16
                            width: parent.width - 32
                            spacing: 8
                            bottomPadding: 8
                            Text { visible: library.modelData.link !== ""; text: library.modelData.link; font: Theme.caption; color: Theme.textAccent
                                MouseArea { anchors.fill: parent; onClicked: Qt.openUrlExternally(library.modelData.url) } }
                            Basic.TextArea {
                                objectName: "acknowledgements.licence"
                                width: parent.width
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                text: library.unfolded ? library.modelData.text : ""
                                font.family: "monospace"
                                font.pixelSize: 11
                                color: Theme.textSecondary
                                background: null
                                padding: 0
                            }
                        }
                    }
                }
            }
        }
    }
    Keys.onEscapePressed: view.done()
}
