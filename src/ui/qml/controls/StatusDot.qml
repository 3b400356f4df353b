// A small filled circle that tells a status by its colour.
import QtQuick

Rectangle {
    property real size: 8
    implicitWidth: size
    implicitHeight: size
    radius: size / 2
}
