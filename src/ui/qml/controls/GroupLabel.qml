// A small label over a group of cards, in capitals.
import QtQuick
import Sorvane.Ui

Text {
    font.family: Theme.captionEmphasized.family
    font.pixelSize: Theme.captionEmphasized.pixelSize
    font.weight: Theme.captionEmphasized.weight
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 0.4
    color: Theme.textTertiary
    Accessible.role: Accessible.Heading
}
