// The status pill: a capsule sized to what the dictation is doing, centred in the pill's window, over a
// soft shadow. What it shows comes from the PillModel; its buttons call back into it.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Item {
    id: view
    required property PillModel pill
    // Where the capsule is in the view, for the window's input shape.
    readonly property rect capsuleRect: Qt.rect(capsule.x, capsule.y, capsule.width, capsule.height)
    // The widest the capsule may grow, leaving room for its shadow.
    readonly property real capsuleMaxWidth: width - 24

    implicitWidth: 360
    implicitHeight: 64

    SoftShadow {
        x: capsule.x - margin
        y: capsule.y - margin
        width: capsule.width + 2 * margin
        height: capsule.height + 2 * margin
        radius: capsule.radius
        blur: 4
        offsetY: 4
        strength: 1.4
        color: Theme.shadow
    }

    Rectangle {
        id: capsule
        objectName: "pill.content"
        anchors.centerIn: parent
        width: content.width + 2 * view.pill.horizontalPadding
        // At least the recording row's 20, so the capsule keeps one height from listening to the result;
        // a two-line text makes it taller, with the same corners.
        height: Math.max(content.height, 20) + 16
        radius: Math.min(height / 2, 18)
        color: Theme.bgPill
        Accessible.role: Accessible.Grouping
        Accessible.name: view.pill.text !== "" ? view.pill.text : "Sorvane"

        // Eased while the pill shows one state after another; a dictation's first state is drawn
        // whole from its first frame (no empty capsule growing out of the idle bar).
        Behavior on width {
            enabled: !content.appearing
            NumberAnimation {
                duration: 150
                easing.type: Easing.OutQuad
            }
        }

        // One row at a time is visible; a Row measures only its visible children.
        Row {
            id: content
            anchors.centerIn: parent

            NumberAnimation on opacity {
                id: fadeIn
                from: 0
                to: 1
                duration: 150
                easing.type: Easing.OutQuad
            }
            // Whether this state follows the idle one (the pill hidden or only its bar shown).
            property bool appearing: true
            property int shownContent: PillModel.IdleBar
            Connections {
                target: view.pill
                function onStateChanged() {
                    const previous = content.shownContent;
                    content.appearing = previous === PillModel.IdleBar;
                    content.shownContent = view.pill.content;
                    // Starting turning into listening keeps the same row: nothing to fade.
                    if (content.appearing || (previous === PillModel.Recording && view.pill.content === previous)) {
                        fadeIn.stop();
                        content.opacity = 1;
                    } else {
                        fadeIn.restart();
                    }
                }
            }

            // Idle: a small bar that starts a dictation.
            Basic.AbstractButton {
                objectName: "pill.idle"
                visible: view.pill.content === PillModel.IdleBar
                width: 28
                height: 18
                Accessible.role: Accessible.Button
                Accessible.name: "Start dictation"
                ThemedToolTip { visible: parent.hovered; text: "Start dictation" }
                onClicked: view.pill.startDictation()
                background: Item {}
                contentItem: Item {
                    Rectangle {
                        anchors.centerIn: parent
                        width: 28
                        height: 4
                        radius: 2
                        color: Theme.bgControlOff
                    }
                }
            }

            // Starting and listening: microphone, waveform, timer and the stop button.
            Row {
                visible: view.pill.content === PillModel.Recording
                spacing: view.pill.spacing
                height: 20

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "mic"
                    size: 16
                    color: Theme.iconOnPill
                }
                Waveform {
                    objectName: "pill.waveform"
                    anchors.verticalCenter: parent.verticalCenter
                    heights: view.pill.shownBarHeights
                }
                ElapsedTime {
                    objectName: "pill.elapsed"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.pill.elapsedText
                }
                Basic.AbstractButton {
                    objectName: "pill.stop"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    Accessible.role: Accessible.Button
                    Accessible.name: "Stop and insert"
                    ThemedToolTip { visible: parent.hovered; text: "Stop and insert" }
                    onClicked: view.pill.stopAndInsert()
                    background: Rectangle {
                        radius: 10
                        color: Theme.statusDanger
                    }
                    contentItem: Item {
                        Rectangle {
                            anchors.centerIn: parent
                            width: 7
                            height: 7
                            radius: 1.5
                            color: Theme.bgKnob
                        }
                    }
                }
            }

            // Transcribing: the processing dots and their label.
            Row {
                visible: view.pill.content === PillModel.Processing
                spacing: view.pill.spacing

                ProcessingDots {
                    objectName: "pill.dots"
                    anchors.verticalCenter: parent.verticalCenter
                    opacities: view.pill.dotOpacities
                }
                PillText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.pill.text
                }
            }

            // Results, notices, errors and learned corrections.
            Row {
                visible: view.pill.content === PillModel.Message
                spacing: view.pill.spacing

                Row {
                    id: leading
                    anchors.verticalCenter: parent.verticalCenter
                    visible: view.pill.icon !== "" || view.pill.dotColor !== ""
                    Icon {
                        id: icon
                        objectName: "pill.icon"
                        visible: view.pill.icon !== ""
                        name: view.pill.icon
                        size: 16
                        color: view.pill.iconColor !== "" ? Theme[view.pill.iconColor] : "transparent"
                    }
                    StatusDot {
                        id: dot
                        objectName: "pill.dot"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: view.pill.dotColor !== ""
                        size: 6
                        color: view.pill.dotColor !== "" ? Theme[view.pill.dotColor] : "transparent"
                    }
                }
                PillText {
                    objectName: view.pill.undoable ? "pill.learned" : "pill.text"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.pill.text
                    font: view.pill.emphasized ? Theme.bodyEmphasized : Theme.body
                    maximumWidth: view.capsuleMaxWidth - 2 * view.pill.horizontalPadding
                                  - (leading.visible ? leading.width + parent.spacing : 0)
                                  - (trailing.visible ? trailing.width + parent.spacing : 0)
                }
                Row {
                    id: trailing
                    anchors.verticalCenter: parent.verticalCenter
                    visible: view.pill.undoable
                    spacing: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "·"
                        font: Theme.body
                        color: Theme.textOnPill
                    }
                    Basic.AbstractButton {
                        id: undo
                        objectName: "pill.undoLearned"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: undoText.implicitWidth
                        implicitHeight: undoText.implicitHeight
                        Accessible.role: Accessible.Button
                        Accessible.name: "Undo"
                        Accessible.description: "Forget this correction"
                        ThemedToolTip { visible: parent.hovered; text: "Forget this correction" }
                        onClicked: view.pill.undoLearned()
                        background: Item {}
                        contentItem: Text {
                            id: undoText
                            text: "Undo"
                            font: Theme.bodyEmphasized
                            color: Theme.textOnPill
                            opacity: undo.down ? 0.55 : undo.hovered ? 0.8 : 1
                        }
                    }
                }
            }
        }
    }
}
