import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Osvara.Shared

// "Delete message?": "Cancel" or "Delete"; a tap beside the card counts as "Cancel".
AppPopup {
    id: dialog
    property bool shown: false
    signal answered(bool confirmed)
    objectName: "deleteMessageDialog"
    visible: shown
    modal: true
    focus: true
    parent: T.Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 320
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    property bool _answered: false
    onOpened: _answered = false
    onClosed: if (!_answered) dialog.answered(false)
    function answer(confirmed) {
        _answered = true
        dialog.answered(confirmed)
    }
    T.Overlay.modal: Rectangle {
        color: QentTheme.tokens.shade70
        Accessible.name: "dismiss"
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 170; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 170; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 170; easing.type: Easing.InCubic }
    }
    background: Rectangle {
        radius: 18
        color: QentTheme.tokens.neutral12e
        border.width: 1
        border.color: QentTheme.tokens.veil10b
        OverlayTapBarrier {}
    }
    contentItem: ColumnLayout {
        spacing: 10
        Text {
            objectName: "deleteTitle"
            text: "Delete message?"
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: QentTheme.tokens.neutral95c
        }
        Text {
            Layout.fillWidth: true
            text: "This will remove the message from the conversation."
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: QentTheme.tokens.neutral64c
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 10
            DialogButton {
                objectName: "deleteCancel"
                Layout.fillWidth: true
                text: "Cancel"
                onClicked: dialog.answer(false)
            }
            DialogButton {
                objectName: "deleteConfirm"
                Layout.fillWidth: true
                text: "Delete"
                filled: true
                destructive: true
                onClicked: dialog.answer(true)
            }
        }
    }

    component DialogButton: AbstractButton {
        id: button
        property bool filled: false
        property bool destructive: false
        readonly property color destructiveColor: QentTheme.theme.colorScheme.error
        readonly property color accentColor: QentTheme.dark ? QentTheme.colors.primaryAccent : QentTheme.colors.secondary
        implicitHeight: 44
        implicitWidth: 100
        background: Rectangle {
            radius: 12
            color: button.filled ? (button.destructive ? button.destructiveColor : button.accentColor) : "transparent"
            border.width: button.filled ? 0 : 1
            border.color: button.destructive ? button.destructiveColor : QentTheme.tokens.veil25b
        }
        contentItem: Text {
            textFormat: Text.PlainText
            text: button.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 14
            font.weight: Font.Medium
            color: button.filled ? QentTheme.tokens.onFill : (button.destructive ? button.destructiveColor : QentTheme.tokens.neutral95c)
        }
    }
}
