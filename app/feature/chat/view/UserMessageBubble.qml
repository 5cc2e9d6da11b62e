import QtQuick
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// A message the user sent: its text in a tinted bubble at the right, "Not sent" under a failed
// one, and its files.
Item {
    id: bubble
    required property ChatControllerBase controller
    property string text: ""
    property bool failed: false
    property var attachments: []
    property bool showAvatar: false
    readonly property color accent: QentTheme.dark ? QentTheme.colors.primaryAccent : QentTheme.colors.secondary
    readonly property real maxWidth: width * 0.8
    implicitHeight: column.implicitHeight + (showAvatar ? 10 : 0)

    Column {
        id: column
        y: bubble.showAvatar ? 10 : 0
        anchors.right: parent.right
        width: bubble.maxWidth
        spacing: 6
        Rectangle {
            objectName: "userBubble"
            anchors.right: parent.right
            width: Math.min(bubble.maxWidth, body.implicitWidth + 28)
            height: body.implicitHeight + 20
            radius: 14
            visible: bubble.text.length > 0
            color: bubble.failed ? Qt.rgba(0.85, 0.25, 0.25, 0.25)
                                 : Qt.rgba(bubble.accent.r, bubble.accent.g, bubble.accent.b, QentTheme.dark ? 0.28 : 0.14)
            Text {
                id: body
                x: 14
                y: 10
                width: Math.min(implicitWidth, bubble.maxWidth - 28)
                text: bubble.text
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 15
                lineHeight: 1.5
                color: QentTheme.colors.foreground
            }
        }
        Text {
            objectName: "notSent"
            anchors.right: parent.right
            visible: bubble.failed
            text: "Not sent"
            font.pixelSize: 12
            color: "#FFE05555"
        }
        MessageAttachmentStrip {
            width: parent.width
            controller: bubble.controller
            attachments: bubble.attachments
            alignRight: true
        }
    }
}
