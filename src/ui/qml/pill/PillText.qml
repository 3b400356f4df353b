// The pill's label: emphasized body text in the pill's text colour; a text wider than the pill wraps to a
// second line, and only what does not fit in two is cut short with an ellipsis.
import QtQuick
import Sorvane.Ui

Text {
    property real maximumWidth: 280
    width: Math.min(implicitWidth, maximumWidth)
    font: Theme.bodyEmphasized
    color: Theme.textOnPill
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
}
