// The editor in which the user rewrites a finished dictation: Save hands back the text as typed (enabled
// while it is not blank and differs from the original), Cancel or Escape gives up; Ctrl+Return saves.
// In its own window a session receives the answer; as a sheet the owner handles the two signals.
import QtQuick
import QtQuick.Controls.Basic as Basic
import Sorvane.Ui

Rectangle {
    id: view
    property string title
    property string original
    property CorrectLastSession session: null
    readonly property bool canSave: editor.text.trim() !== "" && editor.text !== original
    signal saved(string text)
    signal cancelled()

    implicitWidth: 520
    implicitHeight: 240
    color: Theme.bgWindow

    function save() {
        if (!canSave) return;
        if (session) session.save(editor.text);
        saved(editor.text);
    }
    function cancel() {
        if (session) session.cancel();
        cancelled();
    }

    Column {
        id: heading
        x: 20
        y: 36
        width: parent.width - 40
        spacing: 2
        Text { text: view.title; font: Theme.headline; color: Theme.textPrimary }
        Text { text: "Fix a misheard word and Sorvane writes it your way next time."; font: Theme.subheadline; color: Theme.textSecondary }
    }
    Rectangle {
        x: 20
        y: heading.y + heading.height + 12
        width: parent.width - 40
        height: parent.height - y - buttons.height - 32
        radius: 8
        color: Theme.bgSubtle
        FocusRing { shown: editor.activeFocus; z: 1 }
        Basic.ScrollView {
            anchors.fill: parent
            anchors.margins: 8
            Basic.TextArea {
                id: editor
                objectName: "correctLast.text"
                text: view.original
                font: Theme.body
                color: Theme.textPrimary
                wrapMode: TextEdit.Wrap
                background: null
                padding: 0
                focus: true
                Accessible.name: view.title
                Keys.onEscapePressed: view.cancel()
                Keys.onReturnPressed: event => {
                    if (event.modifiers & Qt.ControlModifier) view.save();
                    else event.accepted = false;
                }
            }
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 8
        SecondaryButton { objectName: "correctLast.cancel"; text: "Cancel"; onClicked: view.cancel() }
        PrimaryButton { objectName: "correctLast.save"; text: "Save"; enabled: view.canSave; onClicked: view.save() }
    }
    // The editor takes the focus once, a moment after the view first shows.
    Timer { interval: 0; running: true; onTriggered: editor.forceActiveFocus() }
}
