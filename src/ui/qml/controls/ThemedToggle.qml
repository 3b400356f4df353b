// An on/off switch: the accent colour when on, the off colour when off, with a white knob.
// A checkable button of its own drawing rather than Qt's Switch: Qt 6.4's Switch loses a block of
// memory for every instance (it sets up accessibility before the QML engine has set up the object).
import QtQuick
import QtQuick.Templates as T
import Sorvane.Ui
import "RowTitle.js" as RowTitle

T.AbstractButton {
    id: toggle
    property alias isOn: toggle.checked
    property string identifier

    objectName: identifier
    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight
    checkable: true
    padding: 0
    spacing: 0
    Accessible.role: Accessible.CheckBox
    Accessible.name: text !== "" ? text : RowTitle.enclosing(toggle)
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
