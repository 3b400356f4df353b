// An on/off switch: the accent colour when on, the off colour when off, with a white knob.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Basic.Switch {
    id: toggle
    property alias isOn: toggle.checked
    property string identifier

    objectName: identifier
    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight
    padding: 0
    spacing: 0
    // The title of the settings row this control sits in, which names it for screen readers.
    function enclosingTitle() {
        for (let item = parent; item; item = item.parent)
            if (typeof item.title === "string" && item.title !== "")
                return item.title;
        return "";
    }
    Accessible.role: Accessible.CheckBox
    Accessible.name: text !== "" ? text : enclosingTitle()
    Accessible.checkable: true
    Accessible.checked: checked

    indicator: Rectangle {
        implicitWidth: 36
        implicitHeight: 20
        x: toggle.leftPadding
        y: toggle.topPadding + (toggle.availableHeight - height) / 2
        radius: height / 2
        color: toggle.checked ? Theme.bgAccent : Theme.bgControlOff
        opacity: toggle.enabled ? 1 : 0.5
        Behavior on color {
            ColorAnimation {
                duration: 120
            }
        }

        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: 2
            x: toggle.checked ? parent.width - width - 2 : 2
            color: Theme.bgKnob
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.08)
            Behavior on x {
                NumberAnimation {
                    duration: 120
                    easing.type: Easing.OutCubic
                }
            }
        }
    }
    contentItem: Item {}
}
