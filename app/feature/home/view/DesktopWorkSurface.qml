pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Chat.Controller
import Osvara.Shared
import Osvara.Home

// The frame of the Work destination: the chat, centred up to 1,280 with side margins that follow
// the width, and the work history pane over a scrim. Escape closes the pane.
FocusScope {
    id: surface
    objectName: "desktopWorkSurface"

    required property ChatControllerBase controller
    // The chat view, which is handed the history toggle below.
    default property alias chat: chatArea.data
    property bool historyOpen: false
    readonly property real sideMargin: width >= 1200 ? 32 : (width >= 800 ? 28 : 24)
    readonly property Action historyToggle: Action {
        text: "Work history"
        onTriggered: surface.historyOpen = !surface.historyOpen
    }

    // Opens the pane and moves the keyboard focus into its search field.
    function focusHistorySearch() {
        surface.historyOpen = true
        Qt.callLater(() => {
            if (pane.item)
                (pane.item as DesktopHistoryPane).focusSearch()
        })
    }

    Keys.onEscapePressed: event => {
        event.accepted = surface.historyOpen
        surface.historyOpen = false
    }

    Item {
        objectName: "desktop-work-content-gutter"
        anchors.fill: parent
        anchors.leftMargin: surface.sideMargin
        anchors.rightMargin: surface.sideMargin

        FocusScope {
            id: chatArea
            objectName: "desktop-work-content-width"
            width: Math.min(parent.width, 1280)
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter
            focus: true
            // Under the pane the chat takes no pointer: a press or drag inside the pane would
            // otherwise reach the chat's handlers too (its text selection, its touch report).
            enabled: !surface.historyOpen
        }
    }

    Rectangle {
        objectName: "work-history-scrim"
        visible: surface.historyOpen
        anchors.fill: parent
        color: QentTheme.tokens.shade40
        MouseArea {
            anchors.fill: parent
            onClicked: surface.historyToggle.trigger()
        }
    }

    ComponentSlot {
        id: pane
        active: surface.historyOpen
        x: 12
        y: 12
        width: 300
        height: surface.height - 24
        sourceComponent: DesktopHistoryPane {
            anchors.fill: parent
            controller: surface.controller
            onCloseRequested: surface.historyOpen = false
        }
    }
}
