pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Home

// The work history over the chat: a title with its close button, the search field and the
// conversation history in its organizer form. Opening a conversation closes it.
Rectangle {
    id: pane
    objectName: "desktopHistoryPane"

    required property ChatControllerBase controller
    readonly property var tone: QentTheme.colors

    signal closeRequested

    function focusSearch() {
        search.forceActiveFocus()
    }

    radius: 14
    color: tone.surfaceBackground
    border.width: 1
    border.color: tone.stroke

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Work history"
                font.family: AppTheme.text("body").family
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: pane.tone.foreground
            }
            FlatIconButton {
                objectName: "work-history-close"
                glyph: "\u2715"
                tip: "Close history"
                onClicked: pane.closeRequested()
            }
        }
        SearchField {
            id: search
            objectName: "work-history-search"
            Layout.fillWidth: true
            placeholderText: "Search work"
        }
        ConversationHistory {
            objectName: "work-history-list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: pane.controller
            searchText: search.text.trim()
            organizer: true
            onSelected: pane.closeRequested()
            onNewWorkRequested: pane.controller.newConversation()
        }
    }
}
