pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// A message the user sent, at the right: its text as Markdown, as text with agent mentions or as
// plain text, folded behind "Show more" when long, the notes of attachments the backend could not
// process, its files, and "Not sent" under one that failed. A long press (or a right click) on
// the text opens the message's actions.
Item {
    id: bubble
    required property ChatControllerBase controller
    property string messageId: ""
    property string text: ""
    property bool failed: false
    property var attachments: []
    property bool showAvatar: false
    property userMessageView view
    property bool reducedMotion: false
    property bool expanded: false
    readonly property color accent: QentTheme.dark ? QentTheme.colors.primaryAccent : QentTheme.colors.secondary
    readonly property color errorColor: QentTheme.theme.colorScheme.error
    readonly property real maxWidth: Math.min(680, width)
    readonly property bool limited: view.collapsible && !expanded
    readonly property bool hasCaption: text.length > 0 || view.failureNotes.length > 0
    readonly property bool attachmentForm: view.hasAttachments
    implicitHeight: column.implicitHeight + (showAvatar ? 16 : 4)

    function openActions(box) {
        if (box.width <= 0)
            return
        bubble.controller.page.messageActions.openFor(bubble.messageId, box.width, bubble.width)
    }

    // The text, the fold control and the notes: the text form's bubble and the caption area.
    component MessageBody: Column {
        id: bodyColumn
        property real textWidth: 0
        spacing: 6
        Item {
            id: textBox
            objectName: "userMessageText"
            visible: bubble.text.length > 0
            width: bodyColumn.textWidth
            implicitHeight: bubble.view.form === UserTextForm.Markdown
                            ? (bubble.limited ? Math.min(240, markdown.implicitHeight) : markdown.implicitHeight)
                            : bubble.view.form === UserTextForm.Mentions ? mentionText.implicitHeight : plain.implicitHeight
            height: implicitHeight
            clip: true
            Behavior on height {
                NumberAnimation { duration: bubble.reducedMotion ? 0 : 220; easing.type: Easing.OutCubic }
            }
            UserMessageMarkdownContent {
                id: markdown
                objectName: "userMarkdown"
                visible: bubble.view.form === UserTextForm.Markdown
                width: parent.width
                text: visible ? bubble.text : ""
            }
            UserMentionText {
                id: mentionText
                objectName: "userMentionText"
                visible: bubble.view.form === UserTextForm.Mentions
                width: parent.width
                parts: visible ? bubble.view.mentionParts : []
                limited: bubble.limited
                color: QentTheme.colors.foreground
                onAgentTapped: packId => bubble.controller.page.openAgent(packId)
            }
            Text {
                id: plain
                objectName: "userPlainText"
                visible: bubble.view.form === UserTextForm.Plain
                width: parent.width
                text: bubble.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: bubble.limited ? 10 : 100000
                elide: Text.ElideNone
                clip: true
                font.family: "InterDesktop"
                font.pixelSize: 15
                lineHeight: 1.5
                color: QentTheme.colors.foreground
            }
            // The last of ten lines fades out while folded.
            Rectangle {
                visible: bubble.limited && bubble.view.form !== UserTextForm.Markdown
                anchors.bottom: parent.bottom
                width: parent.width
                height: 22
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: bubble.bubbleColor }
                }
            }
        }
        Item {
            objectName: "userExpansion"
            visible: bubble.view.collapsible
            width: toggle.implicitWidth
            height: toggle.implicitHeight
            Text {
                id: toggle
                textFormat: Text.PlainText
                text: bubble.expanded ? "Hide" : "Show more"
                font.pixelSize: 13
                font.weight: Font.Medium
                color: bubble.accent
                Behavior on text {
                    SequentialAnimation {
                        NumberAnimation { target: toggle; property: "opacity"; to: 0; duration: bubble.reducedMotion ? 0 : 80; easing.type: Easing.InQuad }
                        PropertyAction {}
                        NumberAnimation { target: toggle; property: "opacity"; to: 1; duration: bubble.reducedMotion ? 0 : 80; easing.type: Easing.OutQuad }
                    }
                }
            }
            TapHandler {
                onTapped: bubble.expanded = !bubble.expanded
            }
        }
        Text {
            objectName: "userFailureNotes"
            visible: bubble.view.failureNotes.length > 0
            width: bodyColumn.textWidth
            textFormat: Text.PlainText
            text: bubble.view.failureNotes
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: bubble.errorColor
        }
    }

    readonly property color bubbleColor: QentTheme.tokens.userBubble

    TextMetrics {
        id: measure
        font.family: "InterDesktop"
        font.pixelSize: 15
        text: bubble.text
    }

    Column {
        id: column
        y: bubble.showAvatar ? 16 : 4
        anchors.right: parent.right
        width: bubble.maxWidth
        spacing: 6

        // The text form.
        Rectangle {
            id: textBubble
            objectName: "userBubble"
            visible: !bubble.attachmentForm && bubble.hasCaption
            anchors.right: parent.right
            readonly property real innerWidth: Math.min(bubble.maxWidth - 32, Math.max(measure.advanceWidth * (bubble.view.form === UserTextForm.Mentions ? 1.12 : 1) + 4, 60,
                                                        bubble.view.failureNotes.length > 0 ? 260 : 0))
            width: innerWidth + 32
            height: body.implicitHeight + 22
            radius: 16
            color: bubble.bubbleColor
            MessageBody {
                id: body
                x: 16
                y: 11
                textWidth: textBubble.innerWidth
            }
            TapHandler {
                acceptedButtons: Qt.LeftButton
                onLongPressed: bubble.openActions(textBubble)
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: bubble.openActions(textBubble)
            }
        }

        // The attachment form: the files, with the caption area under them when there is text.
        Rectangle {
            id: attachmentBox
            objectName: bubble.hasCaption ? "userAttachmentMessage" : "userAttachmentOnly"
            visible: bubble.attachmentForm
            anchors.right: parent.right
            width: Math.min(256, bubble.maxWidth)
            height: attachmentColumn.implicitHeight
            // The media round their own top corners by the same 18, so the card reads as one shape.
            radius: 18
            clip: true
            color: bubble.hasCaption ? bubble.bubbleColor : "transparent"
            Column {
                id: attachmentColumn
                width: parent.width
                MessageAttachmentStrip {
                    width: parent.width
                    controller: bubble.controller
                    reducedMotion: bubble.reducedMotion
                    attachments: bubble.attachments
                    alignRight: true
                    layout: bubble.hasCaption ? StripLayout.UserCaptioned : StripLayout.UserStandalone
                }
                Item {
                    id: caption
                    objectName: "userMessageCaption"
                    visible: bubble.hasCaption
                    width: parent.width
                    height: visible ? captionBody.implicitHeight + 20 : 0
                    MessageBody {
                        id: captionBody
                        x: 14
                        y: 10
                        textWidth: caption.width - 28
                    }
                    TapHandler {
                        acceptedButtons: Qt.LeftButton
                        onLongPressed: bubble.openActions(attachmentBox)
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: bubble.openActions(attachmentBox)
                    }
                }
            }
        }

        Text {
            objectName: "notSent"
            anchors.right: parent.right
            visible: bubble.failed
            text: "Not sent"
            font.pixelSize: 12
            color: bubble.errorColor
        }
    }
}
