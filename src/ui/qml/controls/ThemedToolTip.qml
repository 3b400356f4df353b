// A hover tooltip in the interface's style: rounded, outlined, in the window colour and the caption font,
// wrapping at a readable width; shown after the usual short delay.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Basic.ToolTip {
    id: tip
    delay: 600
    padding: 6
    leftPadding: 8
    rightPadding: 8
    font: Theme.caption
    contentItem: Text {
        text: tip.text
        font: tip.font
        color: Theme.textPrimary
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, 320)
    }
    background: Rectangle {
        radius: 6
        color: Theme.bgWindow
        border.color: Theme.borderStrong
    }
}
