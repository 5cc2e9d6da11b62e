pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Chat
import Osvara.Shared

// The full-screen page of a text file: the file name as its title, one "Share file" action, and
// the text, selectable, in a monospace font. It stays until the user closes it.
T.Popup {
    id: page
    required property AttachmentPreviewHost host
    readonly property var tone: QentTheme.colors
    readonly property bool dark: QentTheme.dark
    readonly property color ink: AppTheme.tokens(dark).neutral95b

    objectName: "attachmentTextPreview"
    visible: page.host.state.textOpen
    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape
    onClosed: if (page.host.state.textOpen) page.host.close()

    background: Rectangle {
        color: page.tone.background
    }

    contentItem: Item {
        Item {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 52
            ToolButton {
                id: back
                objectName: "textPreviewClose"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2039"
                font.pixelSize: 22
                Accessible.name: "Close"
                onClicked: page.host.close()
                AppToolTip { visible: back.hovered; text: "Close" }
                // The page's own tone, not the toolkit's light button.
                background: Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 10
                    color: back.hovered ? QentTheme.tokens.neutral52Alpha16 : "transparent"
                }
                contentItem: Text {
                    text: back.text
                    textFormat: Text.PlainText
                    font: back.font
                    color: page.ink
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Text {
                objectName: "textPreviewTitle"
                anchors.left: back.right
                anchors.right: share.left
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: page.host.state.title
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: page.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            ToolButton {
                id: share
                objectName: "textPreviewShare"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "\u21EA"
                font.pixelSize: 18
                Accessible.name: "Share file"
                onClicked: page.host.shareText()
                AppToolTip { visible: share.hovered; text: "Share file" }
                // The page's own tone, not the toolkit's light button.
                background: Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 10
                    color: share.hovered ? QentTheme.tokens.neutral52Alpha16 : "transparent"
                }
                contentItem: Text {
                    text: share.text
                    textFormat: Text.PlainText
                    font: share.font
                    color: page.ink
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        Rectangle {
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: 1
            color: AppTheme.tokens(page.dark).veil8b
        }
        Flickable {
            id: scroller
            objectName: "textPreviewScroller"
            anchors.top: bar.bottom
            anchors.topMargin: 1
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            contentWidth: width
            contentHeight: body.height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            TextEdit {
                id: body
                objectName: "textPreviewBody"
                x: 16
                y: 16
                width: scroller.width - 32
                height: implicitHeight + 16
                // Escaped first: the markup only spaces the lines.
                text: page.host.state.spacedText
                textFormat: TextEdit.RichText
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                persistentSelection: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: 13
                color: page.ink
                selectionColor: page.dark ? page.tone.primaryAccent : page.tone.secondary
            }
        }
    }
}
