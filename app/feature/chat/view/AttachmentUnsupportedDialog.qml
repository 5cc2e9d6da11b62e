pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared

// The dialog of a file that cannot be previewed here: its icon, name and type, and "Share" and
// "Save", each of which closes the dialog first.
AppPopup {
    id: dialog
    required property AttachmentPreviewHost host
    readonly property bool dark: QentTheme.dark
    readonly property color ink: AppTheme.tokens(dark).neutral95b
    readonly property color muted: AppTheme.tokens(dark).neutral64b

    objectName: "attachmentUnsupportedDialog"
    visible: dialog.host.state.unsupportedOpen
    modal: true
    focus: true
    parent: T.Overlay.overlay
    width: parent ? Math.min(480, parent.width - 32) : 480
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (dialog.host.state.unsupportedOpen) dialog.host.close()

    T.Overlay.modal: Rectangle {
        color: QentTheme.tokens.shade60
    }
    background: Rectangle {
        radius: 18
        color: AppTheme.tokens(dialog.dark).neutral12d
        border.width: 1
        border.color: AppTheme.tokens(dialog.dark).veil10
        OverlayTapBarrier {}
    }
    contentItem: ColumnLayout {
        spacing: 14
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            FileIcon {
                Layout.alignment: Qt.AlignTop
                fileName: dialog.host.state.title
                extension: dialog.host.state.iconExtension
                badgeColor: dialog.host.state.iconColor
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    objectName: "unsupportedName"
                    Layout.fillWidth: true
                    text: dialog.host.state.title
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: dialog.ink
                }
                Text {
                    objectName: "unsupportedType"
                    Layout.fillWidth: true
                    text: dialog.host.state.mimeType
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: dialog.muted
                }
            }
            ToolButton {
                id: closeButton
                objectName: "unsupportedClose"
                Layout.alignment: Qt.AlignTop
                text: "\u2715"
                Accessible.name: "Close"
                onClicked: dialog.host.close()
                AppToolTip { visible: closeButton.hovered; text: "Close" }
                // The dialog's own tone, not the toolkit's light button.
                background: Rectangle {
                    implicitWidth: 32
                    implicitHeight: 32
                    radius: 8
                    color: closeButton.hovered ? QentTheme.tokens.neutral52Alpha16 : "transparent"
                }
                contentItem: Text {
                    text: closeButton.text
                    textFormat: Text.PlainText
                    font: closeButton.font
                    color: dialog.muted
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        Text {
            objectName: "unsupportedMessage"
            Layout.fillWidth: true
            text: "This file cannot be previewed here. You can save it to your computer or share it with another app."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: dialog.muted
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10
            SheetButton {
                objectName: "unsupportedShare"
                text: "Share"
                onClicked: dialog.host.shareFile()
            }
            SheetButton {
                objectName: "unsupportedSave"
                text: "Save"
                filled: true
                onClicked: dialog.host.saveFile()
            }
        }
    }

    component SheetButton: AbstractButton {
        id: button
        property bool filled: false
        readonly property color accentColor: QentTheme.dark ? QentTheme.colors.primaryAccent : QentTheme.colors.secondary
        implicitHeight: 40
        implicitWidth: Math.max(96, label.implicitWidth + 32)
        Accessible.role: Accessible.Button
        Accessible.name: text
        background: Rectangle {
            radius: 12
            color: button.filled ? button.accentColor : "transparent"
            border.width: button.filled ? 0 : 1
            border.color: QentTheme.tokens.veil25
        }
        contentItem: Text {
            id: label
            text: button.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 14
            font.weight: Font.Medium
            color: button.filled ? QentTheme.tokens.onFill : (QentTheme.tokens.neutral95b)
        }
    }
}
