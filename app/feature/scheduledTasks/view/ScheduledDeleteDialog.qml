import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Shared

// "Delete task?": answers true only for "Delete"; any other way out is false.
AppDialog {
    id: dialog
    objectName: "deleteTaskDialog"

    property string message
    property bool chosen: false

    signal answered(bool remove)

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    modal: true
    title: "Delete task?"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: dialog.chosen = false
    onClosed: dialog.answered(dialog.chosen)

    Text {
        width: dialog.availableWidth
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: dialog.tone.text
    }
    footer: DialogButtonBox {
        AppDialogButton {
            objectName: "keepTaskButton"
            text: "Keep task"
            onClicked: dialog.close()
        }
        AppDialogButton {
            objectName: "confirmDeleteButton"
            text: "Delete"
            onClicked: {
                dialog.chosen = true
                dialog.close()
            }
        }
    }
}
