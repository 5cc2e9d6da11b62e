pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Home

// The frame of the signed-in window: the application menu over a row of the resizable sidebar,
// its resize strip and the current destination. Every destination given stays alive; only the
// current one shows.
FocusScope {
    id: workspace
    objectName: "desktopWorkspace"

    required property MainShellController controller
    readonly property DesktopWorkspaceState geometry: controller.workspace
    readonly property mainShellUiState ui: controller.state
    readonly property alias navigation: navigation
    default property alias destinations: stack.data

    // The destination's own search (the sidebar's work search aside).
    signal searchRequested
    signal settingsRequested
    signal newFolderRequested

    // "Search This Section": the sidebar's work search on Work with the sidebar expanded.
    function searchThisSection() {
        if (workspace.geometry.shownExpanded && workspace.ui.index === ShellDestination.Work)
            navigation.focusWorkSearch()
        else
            workspace.searchRequested()
    }
    // An editing command for the control that holds the keyboard focus; nothing when none can.
    function edit(command: int) {
        workspace.geometry.edit(command, workspace.Window.activeFocusItem)
    }

    Binding {
        target: workspace.geometry
        property: "availableWidth"
        value: workspace.width
    }

    MenuBar {
        id: menuBar
        objectName: "desktopMenuBar"
        width: parent.width
        background: Rectangle {
            implicitHeight: 30
            color: QentTheme.colors.surfaceBackground
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: QentTheme.colors.stroke
            }
        }
        delegate: MenuBarItem {
            id: menuItem
            contentItem: Text {
                textFormat: Text.PlainText
                text: menuItem.text
                font.pixelSize: 13
                color: QentTheme.colors.foreground
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                color: menuItem.highlighted ? QentTheme.tokens.neutral52Alpha18 : "transparent"
            }
        }
        AppMenu {
            title: "File"
            Action { text: "New Work"; shortcut: "Ctrl+N"; onTriggered: workspace.controller.newWork() }
        }
        AppMenu {
            title: "Edit"
            Action { text: "Undo"; shortcut: "Ctrl+Z"; onTriggered: workspace.edit(DesktopEditCommand.Undo) }
            Action { text: "Redo"; shortcut: "Ctrl+Shift+Z"; onTriggered: workspace.edit(DesktopEditCommand.Redo) }
            Action { text: "Cut"; shortcut: "Ctrl+X"; onTriggered: workspace.edit(DesktopEditCommand.Cut) }
            Action { text: "Copy"; shortcut: "Ctrl+C"; onTriggered: workspace.edit(DesktopEditCommand.Copy) }
            Action { text: "Paste"; shortcut: "Ctrl+V"; onTriggered: workspace.edit(DesktopEditCommand.Paste) }
            Action { text: "Select All"; shortcut: "Ctrl+A"; onTriggered: workspace.edit(DesktopEditCommand.SelectAll) }
        }
        AppMenu {
            title: "View"
            Action { text: "Discover"; shortcut: "Ctrl+1"; onTriggered: workspace.controller.select(ShellDestination.Discover) }
            Action { text: "Work"; shortcut: "Ctrl+2"; onTriggered: workspace.controller.select(ShellDestination.Work) }
            Action { text: "Scheduled"; shortcut: "Ctrl+3"; onTriggered: workspace.controller.select(ShellDestination.Scheduled) }
            Action { text: "Journey"; shortcut: "Ctrl+4"; onTriggered: workspace.controller.select(ShellDestination.Journey) }
            Action { text: "Search This Section"; shortcut: "Ctrl+F"; onTriggered: workspace.searchThisSection() }
        }
        AppMenu {
            title: "Osvara"
            Action { text: "Check for Updates\u2026"; onTriggered: workspace.controller.checkForUpdates() }
            Action { text: "Settings\u2026"; shortcut: "Ctrl+,"; onTriggered: workspace.settingsRequested() }
        }
    }

    RowLayout {
        anchors.top: menuBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 0

        DesktopNavigation {
            id: navigation
            Layout.preferredWidth: workspace.geometry.sidebarWidth
            Layout.fillHeight: true
            controller: workspace.controller
            expanded: workspace.geometry.shownExpanded
            toggleEnabled: workspace.geometry.wide
            onToggleRequested: workspace.geometry.toggle()
            onAccountRequested: workspace.settingsRequested()
            onNewFolderRequested: workspace.newFolderRequested()
        }
        SidebarResizeHandle {
            Layout.fillHeight: true
            Layout.preferredWidth: implicitWidth
            expanded: workspace.geometry.shownExpanded
            resizable: workspace.geometry.wide
            onDragged: distance => workspace.geometry.drag(distance)
        }
        StackLayout {
            id: stack
            objectName: "desktopDestinations"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: workspace.ui.index
        }
    }

    Rectangle {
        id: updateNotice
        objectName: "updateNotice"
        visible: false
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 24
        width: noticeText.implicitWidth + 32
        height: noticeText.implicitHeight + 20
        radius: 8
        color: QentTheme.tokens.neutral18d
        Text {
            id: noticeText
            anchors.centerIn: parent
            text: "Automatic updates are available in signed release builds."
            font.pixelSize: 14
            color: QentTheme.tokens.neutral100
        }
        Timer {
            id: noticeTimer
            objectName: "updateNoticeTimer"
            interval: 4000
            onTriggered: updateNotice.visible = false
        }
    }
    Connections {
        target: workspace.controller
        function onUpdateUnavailable() {
            updateNotice.visible = true
            noticeTimer.restart()
        }
    }
}
