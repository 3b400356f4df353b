// The pill's label: emphasized body text in the pill's text colour, cut short with an ellipsis when it
// would not fit.
import QtQuick
import Sorvane.Ui

Text {
    property real maximumWidth: 280
    width: Math.min(implicitWidth, maximumWidth)
    font: Theme.bodyEmphasized
    color: Theme.textOnPill
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
}
