pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared
import Osvara.Chat.Controller

// The chat page of the signed-in workspace: the conversation list on the left, the open
// conversation, its approvals and a plain composer on the right. It only binds to its controller.
Page {
    id: page
    objectName: "chatPage"

    required property ChatControllerBase controller
    readonly property chatUiState ui: controller.state
    readonly property var tone: QentTheme.colors
    readonly property bool dark: QentTheme.dark
    readonly property color accent: dark ? tone.primaryAccent : tone.secondary

    Component.onCompleted: page.controller.viewOpened()

    Connections {
        target: page.controller
        function onSendFailed(text: string) {
            if (input.text.length === 0)
                input.text = text
        }
    }
    AttachmentDialogBridge {
        id: dialogs
        onSaveFileRequested: (title, proposedLocation) => {
            saveDialog.title = title.length > 0 ? title : "Save attachment"
            saveDialog.selectedFile = proposedLocation
            saveDialog.open()
        }
        onFolderRequested: folderDialog.open()
    }

    FileDialog {
        id: attachDialog
        objectName: "attachDialog"
        title: "Attach files"
        fileMode: FileDialog.OpenFiles
        onAccepted: page.controller.addAttachments(attachDialog.selectedFiles)
    }
    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Save"
        onAccepted: dialogs.chosen(saveDialog.selectedFile)
        onRejected: dialogs.dismissed()
    }
    FolderDialog {
        id: folderDialog
        title: "Choose a folder"
        onAccepted: dialogs.chosen(folderDialog.selectedFolder)
        onRejected: dialogs.dismissed()
    }

    background: Rectangle {
        color: page.tone.background
    }

    component PillButton: AbstractButton {
        id: pill
        property bool filled: false
        property color tint: page.accent
        implicitHeight: 34
        implicitWidth: Math.max(34, label.implicitWidth + 28)
        opacity: enabled ? (pressed ? 0.75 : 1.0) : 0.4
        background: Rectangle {
            radius: height / 2
            color: pill.filled ? pill.tint : (pill.hovered ? Qt.rgba(0.5, 0.5, 0.55, 0.14) : "transparent")
            border.width: pill.filled ? 0 : 1
            border.color: page.tone.stroke
        }
        contentItem: Text {
            id: label
            text: pill.text
            font.pixelSize: 13
            font.weight: Font.Medium
            color: pill.filled ? "#FFFFFFFF" : page.tone.foreground
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The conversation list.
        Rectangle {
            objectName: "conversationColumn"
            Layout.fillHeight: true
            Layout.preferredWidth: 280
            color: page.tone.surfaceBackground

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12

                Text {
                    text: "Osvara"
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    color: page.tone.foreground
                }
                PillButton {
                    objectName: "newConversationButton"
                    Layout.fillWidth: true
                    text: "New conversation"
                    filled: true
                    onClicked: {
                        page.controller.newConversation()
                        input.forceActiveFocus()
                    }
                }
                Text {
                    visible: page.ui.loadingConversations
                    text: "Loading conversations…"
                    font.pixelSize: 12
                    color: page.tone.grey1
                }
                ListView {
                    id: conversationList
                    objectName: "conversationList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 2
                    model: page.controller.conversations
                    delegate: AbstractButton {
                        id: entry
                        required property string conversationId
                        required property string title
                        required property bool isOpen
                        required property bool isBusy
                        width: ListView.view.width
                        height: 40
                        onClicked: page.controller.openConversation(entry.conversationId)
                        background: Rectangle {
                            radius: 8
                            color: entry.isOpen ? Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.18)
                                                : (entry.hovered ? Qt.rgba(0.5, 0.5, 0.55, 0.10) : "transparent")
                        }
                        contentItem: RowLayout {
                            spacing: 8
                            Text {
                                Layout.fillWidth: true
                                Layout.leftMargin: 10
                                text: entry.title
                                // A title with line breaks shows its first line, like any other long title.
                                maximumLineCount: 1
                                wrapMode: Text.NoWrap
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 14
                                color: page.tone.foreground
                            }
                            Rectangle {
                                visible: entry.isBusy
                                Layout.rightMargin: 10
                                width: 8
                                height: 8
                                radius: 4
                                color: page.accent
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: page.tone.stroke
        }

        // The open conversation.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 10
                Rectangle {
                    width: 8
                    height: 8
                    radius: 4
                    color: page.ui.connected ? "#FF3DBE7A" : "#FFE0A030"
                }
                Text {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    text: page.ui.statusLine.length > 0 ? page.ui.statusLine
                                                        : (page.ui.conversationId.length > 0 ? "Ready" : "Start a new conversation")
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: page.tone.grey1
                }
            }

            ListView {
                id: rowList
                objectName: "rowList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 14
                topMargin: 8
                bottomMargin: 16
                model: page.controller.timeline
                property bool following: true
                onMovementEnded: following = atYEnd
                onCountChanged: if (following) Qt.callLater(rowList.positionViewAtEnd)
                onContentHeightChanged: if (following) Qt.callLater(rowList.positionViewAtEnd)

                delegate: Item {
                    id: row
                    required property string rowId
                    required property bool isUser
                    required property bool isNotice
                    required property string text
                    required property bool isStreaming
                    required property bool failed
                    required property var attachments
                    readonly property real column: Math.min(ListView.view.width - 64, 760)
                    width: ListView.view.width
                    height: body.height

                    Column {
                        id: body
                        x: row.isUser ? row.width - width - 32 : 32
                        width: row.isUser ? Math.min(row.column * 0.8, userText.implicitWidth + 28) : row.column
                        spacing: 6

                        Rectangle {
                            visible: row.isUser
                            width: parent.width
                            height: row.isUser ? userText.implicitHeight + 20 : 0
                            radius: 14
                            color: row.failed ? Qt.rgba(0.85, 0.25, 0.25, 0.25)
                                              : Qt.rgba(page.accent.r, page.accent.g, page.accent.b, page.dark ? 0.28 : 0.14)
                            Text {
                                id: userText
                                x: 14
                                y: 10
                                width: Math.min(implicitWidth, row.column * 0.8 - 28)
                                text: row.text
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                color: page.tone.foreground
                            }
                        }
                        Text {
                            // A step of the assistant's work, quieter than its answer.
                            visible: row.isNotice
                            width: parent.width
                            text: row.text
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: page.tone.grey1
                        }
                        MessageMarkdownContent {
                            // An answer; other rows leave it empty and hidden.
                            visible: !row.isUser && !row.isNotice
                            width: body.width
                            text: visible ? row.text : ""
                            isStreaming: visible && row.isStreaming
                            dark: page.dark
                        }
                        Text {
                            visible: row.failed
                            text: "Not sent"
                            font.pixelSize: 12
                            color: "#FFE05555"
                        }
                        Flow {
                            // Under a user's bubble the pills line up with its right edge, however narrow the bubble.
                            visible: row.attachments.length > 0
                            width: row.column * 0.8
                            x: row.isUser ? parent.width - width : 0
                            layoutDirection: row.isUser ? Qt.RightToLeft : Qt.LeftToRight
                            spacing: 6
                            Repeater {
                                model: row.attachments
                                delegate: PillButton {
                                    required property var modelData
                                    text: "Save " + modelData.name
                                    onClicked: page.controller.saveAttachment(modelData.locator, modelData.name)
                                }
                            }
                        }
                    }
                }
            }

            // Approvals that wait for the user.
            Repeater {
                model: page.controller.approvals
                delegate: Rectangle {
                    id: approval
                    required property string approvalId
                    required property string summary
                    required property bool expired
                    objectName: "approval-" + approvalId
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 8
                    implicitHeight: approvalRow.implicitHeight + 20
                    radius: 12
                    color: page.tone.surfaceBackground
                    border.width: 1
                    border.color: page.accent
                    RowLayout {
                        id: approvalRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        Text {
                            Layout.fillWidth: true
                            text: approval.expired ? approval.summary + " (expired)" : approval.summary
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            color: page.tone.foreground
                        }
                        PillButton {
                            text: "Allow once"
                            filled: true
                            enabled: !approval.expired
                            onClicked: page.controller.allowOnce(approval.approvalId)
                        }
                        PillButton {
                            text: "Deny"
                            onClicked: page.controller.deny(approval.approvalId)
                        }
                    }
                }
            }

            // The composer.
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 20
                implicitHeight: composer.implicitHeight + 20
                radius: 16
                color: page.tone.surfaceBackground
                border.width: 1
                border.color: input.activeFocus ? page.accent : page.tone.stroke

                ColumnLayout {
                    id: composer
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8

                    Flow {
                        visible: page.ui.attachmentPaths.length > 0
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: page.ui.attachmentPaths
                            delegate: PillButton {
                                required property string modelData
                                required property int index
                                text: page.ui.attachmentNames[index] + "  ×"
                                onClicked: page.controller.removeAttachment(modelData)
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        PillButton {
                            objectName: "attachButton"
                            text: "Attach"
                            enabled: !page.ui.uploading
                            onClicked: attachDialog.open()
                        }
                        ScrollView {
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.min(140, Math.max(34, input.implicitHeight))
                            TextArea {
                                id: input
                                objectName: "messageInput"
                                placeholderText: "Message Osvara"
                                placeholderTextColor: page.tone.grey1
                                wrapMode: TextArea.Wrap
                                font.pixelSize: 15
                                color: page.tone.foreground
                                background: null
                                Keys.onReturnPressed: (event) => {
                                    if (event.modifiers & Qt.ShiftModifier) {
                                        event.accepted = false
                                        return
                                    }
                                    sendButton.clicked()
                                }
                            }
                        }
                        PillButton {
                            id: stopButton
                            objectName: "stopButton"
                            visible: page.ui.busy
                            text: "Stop"
                            onClicked: page.controller.stop()
                        }
                        PillButton {
                            id: sendButton
                            objectName: "sendButton"
                            text: "Send"
                            filled: true
                            enabled: page.ui.active && !page.ui.uploading
                                     && (input.text.trim().length > 0 || page.ui.attachmentPaths.length > 0)
                            onClicked: {
                                if (page.controller.send(input.text))
                                    input.text = ""
                            }
                        }
                    }
                }
            }
        }
    }
}
