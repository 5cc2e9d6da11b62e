import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Shared
import Osvara.ScheduledTasks

// The task editor in an in-window dialog: 650 wide, the window's height less 80 within 460 … 740.
// Escape or a press outside cancels.
AppDialog {
    id: dialog
    objectName: "taskEditorDialog"

    property ScheduledTaskEditorController editor: null

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 24
    topPadding: 24
    width: Math.min(650, (parent ? parent.width : 650) - 48)
    height: Math.max(460, Math.min(740, (parent ? parent.height : 820) - 80))
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: {
        if (dialog.editor)
            dialog.editor.cancel()
        dialog.editor = null
    }

    Connections {
        target: dialog.editor
        function onStateChanged() {
            if (dialog.editor && dialog.editor.state.closed)
                dialog.close()
        }
    }

    Loader {
        anchors.fill: parent
        active: dialog.editor !== null
        sourceComponent: ScheduledTaskEditorSheet {
            editor: dialog.editor
        }
    }
}
