// A segmented picker: one segment per option ({value, title}); the chosen one is raised on the subtle
// track. `selection` holds the chosen value; choosing emits `activated`.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Rectangle {
    id: picker
    property var options: []
    property var selection
    property string identifier
    signal activated(var value)

    objectName: identifier
    implicitWidth: segments.implicitWidth + 4
    implicitHeight: 30
    radius: 8
    color: Theme.bgSubtle
    Accessible.role: Accessible.PageTabList
    Accessible.name: identifier

    Row {
        id: segments
        x: 2
        y: 2
        height: parent.height - 4

        Repeater {
            model: picker.options
            Basic.AbstractButton {
                id: segment
                required property var modelData
                readonly property bool chosen: picker.selection === modelData.value

                objectName: picker.identifier + "." + modelData.value
                width: label.implicitWidth + 26
                height: segments.height
                checkable: true
                checked: chosen
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                onClicked: {
                    picker.selection = modelData.value;
                    picker.activated(modelData.value);
                }

                background: Item {
                    Rectangle {
                        anchors.fill: face
                        anchors.topMargin: 1
                        anchors.bottomMargin: -1
                        radius: face.radius
                        color: Theme.shadow
                        opacity: 0.35
                        visible: segment.chosen
                    }
                    Rectangle {
                        id: face
                        anchors.fill: parent
                        radius: 6
                        color: segment.chosen ? Theme.bgWindow : "transparent"
                    }
                }
                contentItem: Text {
                    id: label
                    text: segment.modelData.title
                    font: segment.chosen ? Theme.bodyEmphasized : Theme.body
                    color: segment.chosen || segment.hovered ? Theme.textPrimary : Theme.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
