// One dot per onboarding step; the current step is a longer dot in the accent colour.
import QtQuick
import Sorvane.Ui

Row {
    id: dots
    property int count
    property int current

    spacing: 6
    Accessible.role: Accessible.Indicator
    Accessible.name: "Step " + (current + 1) + " of " + count

    Repeater {
        model: dots.count
        Rectangle {
            required property int index
            width: index === dots.current ? 18 : 6
            height: 6
            radius: 3
            color: index === dots.current ? Theme.bgAccent : Theme.bgControlOff
            Behavior on width {
                NumberAnimation {
                    duration: 150
                    easing.type: Easing.OutCubic
                }
            }
        }
    }
}
