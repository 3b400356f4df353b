// A small label over a group of cards, in capitals, indented 4 from the group's edge.
import QtQuick
import Sorvane.Ui

Text {
    leftPadding: 4
    font.family: Theme.captionEmphasized.family
    font.pixelSize: Theme.captionEmphasized.pixelSize
    font.weight: Theme.captionEmphasized.weight
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 0.44
    color: Theme.textTertiary
    Accessible.role: Accessible.Heading
}
