// A pop-up picker over options ({value, title}); its face is a DropdownLabel. `selection` holds the
// chosen value; choosing emits `chosen`.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui
import "RowTitle.js" as RowTitle

Basic.ComboBox {
    id: box
    property var options: []
    property var selection
    property string identifier
    signal chosen(var value)

    objectName: identifier
    model: options
    textRole: "title"
    valueRole: "value"
    currentIndex: options.findIndex(option => option.value === selection)
    leftPadding: 10
    rightPadding: 8
    readonly property string rowTitle: RowTitle.enclosing(box)
    Accessible.name: rowTitle !== "" ? rowTitle + ": " + displayText : displayText
    onActivated: index => {
        selection = valueAt(index);
        chosen(selection);
    }

    indicator: Item {}
    contentItem: Item {
        implicitWidth: face.implicitWidth
        implicitHeight: face.implicitHeight
        DropdownLabel {
            id: face
            anchors.verticalCenter: parent.verticalCenter
            title: box.displayText
        }
    }
    background: Rectangle {
        implicitHeight: 30
        radius: 8
        color: box.down ? Theme.bgSubtle : Theme.bgWindow
        border.width: 1
        border.color: Theme.borderStrong
    }
    delegate: Basic.ItemDelegate {
        id: option
        required property var modelData
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        height: 30
        highlighted: box.highlightedIndex === index
        Accessible.name: modelData.title
        contentItem: Row {
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 14
                color: Theme.iconAccent
                opacity: option.index === box.currentIndex ? 1 : 0
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: option.modelData.title
                font: Theme.body
                color: Theme.textPrimary
            }
        }
        background: Rectangle {
            radius: 6
            color: option.highlighted ? Theme.bgSelected : "transparent"
        }
    }
    popup: Basic.Popup {
        y: box.height + 4
        width: Math.max(box.width, list.contentItem.childrenRect.width + 16)
        implicitHeight: list.contentHeight + 8
        padding: 4
        contentItem: ListView {
            id: list
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
        }
        background: Rectangle {
            radius: 10
            color: Theme.bgWindow
            border.width: 1
            border.color: Theme.borderDefault
        }
    }
}
