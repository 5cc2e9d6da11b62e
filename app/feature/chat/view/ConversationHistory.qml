pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Chat
import Osvara.Chat.Controller

// The user's work: one row per conversation, most recent first. A row opens its conversation and
// marks the open and the working ones; the next page loads near the end of the list. The host
// gives the search text and the presentation (dense in the sidebar, organizer in the pane).
Item {
    id: history
    objectName: "conversationHistory"

    required property ChatControllerBase controller
    property string searchText: ""
    property bool showHeader: false
    property bool organizer: false
    property bool dense: false
    readonly property chatUiState ui: controller.state
    readonly property var tone: QentTheme.colors
    readonly property color accent: QentTheme.dark ? tone.primaryAccent : tone.secondary
    readonly property string query: searchText.trim().toLowerCase()
    readonly property bool empty: list.count === 0

    // A row has opened its conversation.
    signal selected
    // "Start new work" of the empty history.
    signal newWorkRequested

    OsvaraLoadingIndicator {
        objectName: "conversationHistoryLoading"
        visible: history.ui.loadingConversations && history.empty
        anchors.centerIn: parent
        size: 24
    }

    ColumnLayout {
        objectName: "conversationHistoryEmpty"
        visible: !history.ui.loadingConversations && history.empty
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 0
        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            source: AppTheme.asset("assets/images/pngs/mascot_face.png")
            sourceSize.width: 88
            sourceSize.height: 88
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            text: "No work yet"
            font.pixelSize: 16
            font.bold: true
            color: history.tone.foreground
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 5
            text: "Start something new and it will appear here."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: history.tone.grey1
        }
        ChatPillButton {
            objectName: "startNewWorkButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            text: "Start new work"
            filled: true
            onClicked: history.newWorkRequested()
        }
    }

    ListView {
        id: list
        objectName: "conversationList"
        anchors.fill: parent
        anchors.leftMargin: history.organizer ? 0 : 8
        anchors.rightMargin: history.organizer ? 0 : 8
        visible: !history.empty
        clip: true
        spacing: 2
        boundsBehavior: Flickable.DragOverBounds
        model: history.controller.conversations
        // The next page once the end is within 360 of the view.
        onContentYChanged: {
            const remaining = contentHeight - height - (contentY - originY)
            if (remaining <= 360 && !history.ui.loadingConversations)
                history.controller.requestMoreConversations()
        }
        delegate: AbstractButton {
            id: row
            required property string conversationId
            required property string title
            required property bool isOpen
            required property bool isBusy
            readonly property bool matches: history.query.length === 0
                                            || title.toLowerCase().indexOf(history.query) >= 0
                                            || conversationId.toLowerCase().indexOf(history.query) >= 0
            objectName: "conversation-row-" + conversationId
            width: ListView.view.width
            height: matches ? (history.dense ? 34 : 44) : 0
            visible: matches
            hoverEnabled: true
            onClicked: {
                history.controller.openConversation(row.conversationId)
                history.selected()
            }
            background: Rectangle {
                radius: 8
                color: row.isOpen ? Qt.rgba(history.accent.r, history.accent.g, history.accent.b, 0.18)
                                  : (row.hovered ? Qt.rgba(0.5, 0.5, 0.55, 0.10) : "transparent")
            }
            contentItem: RowLayout {
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    text: row.title
                    // A title with line breaks shows its first line, like any other long title.
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: history.dense ? 13 : 14
                    font.weight: row.isOpen ? Font.Medium : Font.Normal
                    color: history.tone.foreground
                }
                Rectangle {
                    objectName: "work-indicator"
                    visible: row.isBusy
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
