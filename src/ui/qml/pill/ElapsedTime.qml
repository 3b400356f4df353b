// The listening time, "m:ss", in the pill's emphasized text; wide enough for any minute count below ten
// so the stop button does not move as the digits change.
import QtQuick
import Sorvane.Ui

Text {
    font: Theme.bodyEmphasized
    color: Theme.textOnPill
    width: Math.max(implicitWidth, widest.advanceWidth)
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    TextMetrics {
        id: widest
        font: Theme.bodyEmphasized
        text: "0:00"
    }
}
