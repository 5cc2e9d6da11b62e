pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Journey

// Hosts one goal choice: its dialog, then the goal editor when "Add a goal" was chosen; `ended`
// once everything it opened has closed.
Item {
    id: host
    objectName: "journey-goal-choice-host"

    required property JourneyGoalChoiceController controller
    signal ended()

    property bool editing: false
    property bool pending: false
    property bool done: false

    function finish() {
        if (host.done)
            return
        host.done = true
        host.ended()
    }

    Component.onCompleted: choice.open()

    Connections {
        target: host.controller
        function onEditGoalRequested() {
            host.editing = true
            choice.close()
            editor.editor = host.controller.newGoalEditor()
            editor.open()
        }
        function onFinished() {
            host.pending = false
            if (!choice.visible && !editor.visible)
                host.finish()
        }
    }

    AppDialog {
        id: choice
        objectName: "journey-goal-choice-dialog"
        anchors.centerIn: parent
        modal: true
        width: Math.min(520, host.width - 48)
        height: Math.min(implicitHeight, host.height * 0.72)
        JourneyGoalChoiceSheet {
            width: parent.width
            controller: host.controller
            onCloseRequested: choice.close()
            onChosen: answer => {
                if (answer !== "add")
                    host.pending = true
                host.controller.choose(answer)
                if (answer !== "add")
                    choice.close()
            }
        }
        onClosed: {
            if (!host.editing && !host.pending)
                host.finish()
        }
    }

    JourneyGoalEditor {
        id: editor
        anchors.centerIn: parent
        onClosed: host.finish()
    }
}
