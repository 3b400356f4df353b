// A template icon of the theme's set (`name` is an IconName raw value such as "mic"), drawn in one
// colour in a square of `size`; an unknown name leaves the square empty.
import QtQuick
import Sorvane.Ui

IconImage {
    property real size: 16
    implicitWidth: size
    implicitHeight: size
    color: Theme.textPrimary
    Accessible.ignored: true
}
