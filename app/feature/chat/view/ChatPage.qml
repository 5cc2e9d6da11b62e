pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared
import Osvara.Chat.Controller

// The chat page of the signed-in workspace: the conversation list on the left, the open
// conversation, its approvals and the composer on the right. It only binds to its controller.
Page {
    id: page
    objectName: "chatPage"

    required property ChatControllerBase controller
    // What the shell gives the page: the route's arguments (or none), whether the chat is the shown
    // destination, the space kept free at the bottom, and the work surface's history toggle.
    property var chatRouteArgs: null
    property bool isCurrentDestination: true
    property real contentBottomInset: 0
    property Action historyToggleAction: null
    readonly property chatUiState ui: controller.state
    readonly property var tone: QentTheme.colors
    readonly property bool dark: QentTheme.dark
    readonly property color accent: dark ? tone.primaryAccent : tone.secondary

    Component.onCompleted: page.controller.viewOpened()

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


    RowLayout {
        anchors.fill: parent
        spacing: 0

        ConversationHistory {
            Layout.fillHeight: true
            Layout.preferredWidth: 280
            controller: page.controller
            onNewConversationStarted: composerField.focusInput()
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
                                delegate: ChatPillButton {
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
                        ChatPillButton {
                            text: "Allow once"
                            filled: true
                            enabled: !approval.expired
                            onClicked: page.controller.allowOnce(approval.approvalId)
                        }
                        ChatPillButton {
                            text: "Deny"
                            onClicked: page.controller.deny(approval.approvalId)
                        }
                    }
                }
            }

            // The composer.
            MessageInputField {
                id: composerField
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 20
                controller: page.controller
                onAttachRequested: attachDialog.open()
            }
        }
    }
}
