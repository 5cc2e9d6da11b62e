import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Osvara.Shared

// The history's dialogs: a text prompt ("Cancel", "Save") or a deletion confirmation ("Cancel",
// "Delete"), modal over a dark barrier that a tap does not close. Save answers the text as typed.
AppPopup {
    id: dialog
    objectName: "sidebarDialog"

    property bool confirmation: false
    property string title
    property string message
    property string hint

    signal saved(string text)
    signal confirmed

    function ask(dialogTitle: string, dialogHint: string, initialValue: string) {
        confirmation = false
        title = dialogTitle
        hint = dialogHint
        field.text = initialValue
        open()
        field.forceActiveFocus()
    }
    function confirm(dialogTitle: string, dialogMessage: string) {
        confirmation = true
        title = dialogTitle
        message = dialogMessage
        open()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: confirmation ? 320 : 330
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    leftPadding: 18
    rightPadding: 18
    topPadding: 18
    bottomPadding: 14

    T.Overlay.modal: Rectangle {
        color: QentTheme.tokens.shade70b
        Accessible.name: "dismiss"
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 170 }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 170; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 170 }
    }

    background: Rectangle {
        radius: 18
        border.width: 1
        border.color: QentTheme.tokens.neutral21c
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: QentTheme.tokens.neutral11e }
            GradientStop { position: 1; color: QentTheme.tokens.neutral8c }
        }
        OverlayTapBarrier {}
    }

    contentItem: ColumnLayout {
        spacing: 0
        Text {
            objectName: "sidebarDialogTitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: dialog.title
            wrapMode: Text.Wrap
            font.pixelSize: 18
            font.bold: true
            color: QentTheme.tokens.neutral97
        }
        Text {
            objectName: "sidebarDialogMessage"
            visible: dialog.confirmation
            Layout.fillWidth: true
            Layout.topMargin: 8
            textFormat: Text.PlainText
            text: dialog.message
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: QentTheme.tokens.neutral73
        }
        TextField {
            id: field
            objectName: "sidebarDialogField"
            visible: !dialog.confirmation
            Layout.fillWidth: true
            Layout.topMargin: 12
            placeholderText: dialog.hint
            placeholderTextColor: QentTheme.tokens.neutral55b
            color: QentTheme.tokens.neutral97
            font.pixelSize: 15
            selectByMouse: true
            onAccepted: save.clicked()
            background: Rectangle {
                radius: 10
                color: QentTheme.tokens.neutral8d
                border.width: 1
                border.color: field.activeFocus ? QentTheme.tokens.blue54 : QentTheme.tokens.neutral23b
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 10
            DialogButton {
                objectName: "sidebarDialogCancel"
                text: "Cancel"
                onClicked: dialog.close()
            }
            DialogButton {
                id: save
                objectName: dialog.confirmation ? "sidebarDialogDelete" : "sidebarDialogSave"
                text: dialog.confirmation ? "Delete" : "Save"
                filled: true
                destructive: dialog.confirmation
                onClicked: {
                    dialog.close()
                    if (dialog.confirmation)
                        dialog.confirmed()
                    else
                        dialog.saved(field.text)
                }
            }
        }
    }

    component DialogButton: AbstractButton {
        id: button
        property bool filled: false
        property bool destructive: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: implicitContentHeight + 20
        background: Rectangle {
            radius: 10
            color: button.filled ? QentTheme.tokens.blue31 : QentTheme.tokens.neutral14d
            border.width: 1
            border.color: button.filled ? QentTheme.tokens.blue35 : QentTheme.tokens.neutral22b
            opacity: button.pressed ? 0.8 : 1
        }
        contentItem: Text {
            textFormat: Text.PlainText
            text: button.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: button.destructive ? QentTheme.tokens.red71c : (button.filled ? QentTheme.tokens.neutral96d : QentTheme.tokens.neutral80d)
        }
    }
}
