pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Chat.Controller

// The conversations of the signed-in user: a new-conversation button over the list; a row opens
// its conversation and marks the open and the working ones.
Rectangle {
    id: history
    objectName: "conversationColumn"

    required property ChatControllerBase controller
    readonly property chatUiState ui: controller.state
    readonly property var tone: QentTheme.colors
    readonly property color accent: QentTheme.dark ? tone.primaryAccent : tone.secondary

    // The user asked for a new conversation (after the controller started it).
    signal newConversationStarted

    color: tone.surfaceBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Text {
            text: "Osvara"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: history.tone.foreground
        }
        ChatPillButton {
            objectName: "newConversationButton"
            Layout.fillWidth: true
            text: "New conversation"
            filled: true
            onClicked: {
                history.controller.newConversation()
                history.newConversationStarted()
            }
        }
        Text {
            visible: history.ui.loadingConversations
            text: "Loading conversations…"
            font.pixelSize: 12
            color: history.tone.grey1
        }
        ListView {
            id: conversationList
            objectName: "conversationList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            model: history.controller.conversations
            delegate: AbstractButton {
                id: entry
                required property string conversationId
                required property string title
                required property bool isOpen
                required property bool isBusy
                width: ListView.view.width
                height: 40
                onClicked: history.controller.openConversation(entry.conversationId)
                background: Rectangle {
                    radius: 8
                    color: entry.isOpen ? Qt.rgba(history.accent.r, history.accent.g, history.accent.b, 0.18)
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
                        color: history.tone.foreground
                    }
                    Rectangle {
                        visible: entry.isBusy
                        Layout.rightMargin: 10
                        width: 8
                        height: 8
                        radius: 4
                        color: history.accent
                    }
                }
            }
        }
    }
}
