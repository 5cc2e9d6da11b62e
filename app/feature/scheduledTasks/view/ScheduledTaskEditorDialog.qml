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
    property bool reducedMotion: false

    // An agent's page to open above the editor; the editor waits, hidden, until it closes.
    signal agentPageRequested(string route, var argument)

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 24
    topPadding: 24
    width: Math.min(650, (parent ? parent.width : 650) - 48)
    height: Math.max(460, Math.min(740, (parent ? parent.height : 820) - 80))
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: {
        // Hidden while an agent's page stands above it; it comes back when that page closes.
        if (dialog.editor && dialog.editor.state.agentPageOpen && !dialog.editor.state.closed)
            return
        if (dialog.editor)
            dialog.editor.cancel()
        dialog.editor = null
    }

    Connections {
        target: dialog.editor
        function onStateChanged() {
            if (!dialog.editor)
                return
            if (dialog.editor.state.closed || dialog.editor.state.agentPageOpen)
                dialog.close()
            else if (!dialog.opened)
                dialog.open()
        }
        function onAgentPageRequested(route: string, argument: var) {
            dialog.agentPageRequested(route, argument)
        }
    }

    Loader {
        anchors.fill: parent
        active: dialog.editor !== null
        sourceComponent: ScheduledTaskEditorSheet {
            editor: dialog.editor
            reducedMotion: dialog.reducedMotion || dialog.editor.reducedMotion
        }
    }
}
