import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A question with two answers; `answered` tells which one (false for the cancel answer, Escape
// and a click outside).
AppDialog {
    id: dialog

    property string message
    property string cancelText: "Cancel"
    property string confirmText: "OK"
    property bool destructive: false
    property bool confirmed: false
    signal answered(bool yes)

    modal: true
    width: 400
    x: dialog.parent ? (dialog.parent.width - dialog.width) / 2 : 0
    y: dialog.parent ? (dialog.parent.height - dialog.height) / 2 : 0
    onAboutToShow: dialog.confirmed = false
    onAccepted: dialog.confirmed = true
    onClosed: dialog.answered(dialog.confirmed)

    contentItem: Text {
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: dialog.font
        color: dialog.tone.secondaryText
    }
    footer: DialogButtonBox {
        padding: 16
        spacing: 8
        background: Item {}
        AppDialogButton {
            objectName: "questionCancel"
            text: dialog.cancelText
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        AppDialogButton {
            objectName: "questionConfirm"
            text: dialog.confirmText
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
