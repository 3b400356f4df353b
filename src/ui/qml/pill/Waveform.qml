// The live waveform: eleven thin bars in the accent colour, as high as the model draws them (it eases
// them to each new level).
import QtQuick
import Sorvane.Ui

Row {
    id: waveform
    property var heights: []

    spacing: 3
    height: 20
    Accessible.ignored: true

    Repeater {
        model: waveform.heights.length
        Rectangle {
            required property int index
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: waveform.heights[index]
            radius: 1.5
            color: Theme.bgAccent
        }
    }
}
