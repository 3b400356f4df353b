// The listening time, "m:ss", in the pill's emphasized text. Each digit sits in a cell as wide as the
// widest digit, so the label neither jitters as the seconds change nor moves the stop button.
import QtQuick
import Sorvane.Ui

Row {
    id: time
    property string text
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    FontMetrics {
        id: metrics
        font: Theme.bodyEmphasized
    }
    readonly property real digitWidth: {
        let widest = 0;
        for (let d = 0; d <= 9; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)));
        return Math.ceil(widest);
    }

    Repeater {
        model: time.text.split("")
        Text {
            required property string modelData
            width: modelData >= "0" && modelData <= "9" ? time.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: modelData
            font: Theme.bodyEmphasized
            color: Theme.textOnPill
        }
    }
}
