pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Osvara.Shared
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Home
import Osvara.Store

// The signed-in window: the workspace with its four destinations (Discover, Work, Scheduled,
// Journey), each built when first selected and kept alive after. It only binds to its controller.
Page {
    id: shell
    objectName: "mainShellPage"

    required property MainShellController controller
    readonly property mainShellUiState ui: controller.state
    // Set once the shell's first frame has been shown.
    property bool shown: false

    // The current destination's own search, for "Search This Section".
    function searchSection() {
        switch (shell.ui.index) {
        case ShellDestination.Discover:
            if (discover.rootItem instanceof DiscoverPage)
                (discover.rootItem as DiscoverPage).focusSearch()
            else
                (discover.rootItem as DestinationPlaceholder).focusSearch()
            break
        case ShellDestination.Work:
            if (work.item)
                (work.item as DesktopWorkSurface).focusHistorySearch()
            break
        case ShellDestination.Scheduled:
            if (scheduled.item) {
                const root = (scheduled.item as DesktopDestinationNavigator).rootItem
                const page = root instanceof Loader ? (root as Loader).item : root
                if (page)
                    page.focusSearch()
            }
            break
        case ShellDestination.Journey:
            if (journey.item) {
                const root = (journey.item as DesktopDestinationNavigator).rootItem
                const page = root instanceof Loader ? (root as Loader).item : root
                if (page)
                    page.focusSearch()
            }
            break
        }
    }
    function navigatorOf(destination: int): DesktopDestinationNavigator {
        switch (destination) {
        case ShellDestination.Discover:
            return discover
        case ShellDestination.Scheduled:
            return scheduled.item as DesktopDestinationNavigator
        case ShellDestination.Journey:
            return journey.item as DesktopDestinationNavigator
        }
        return null
    }

    background: Rectangle {
        color: QentTheme.colors.background
    }

    // The current destination's navigator while it shows a page above its root (none on Work).
    readonly property DesktopDestinationNavigator deepNavigator: {
        const navigator = shell.navigatorOf(shell.ui.index)
        return navigator !== null && navigator.depth > 1 ? navigator : null
    }

    // Wherever the keyboard focus is (the sidebar's button, the page itself): Escape returns the
    // destination to its root page and back closes its top page.
    Shortcut {
        sequence: "Escape"
        enabled: shell.visible && shell.deepNavigator !== null
        onActivated: shell.deepNavigator.popToRoot()
    }
    Shortcut {
        sequences: ["Alt+Left", "Back"]
        enabled: shell.visible && shell.deepNavigator !== null
        onActivated: shell.deepNavigator.back()
    }

    StackView.onStatusChanged: shell.controller.setOnTop(StackView.status === StackView.Active && !settings.visible)
    Component.onDestruction: shell.controller.close()

    Timer {
        // The first frame has been shown once the event loop turns after loading.
        interval: 0
        running: true
        onTriggered: {
            shell.shown = true
            shell.controller.firstFrameShown()
        }
    }

    Connections {
        target: shell.controller
        function onPushRequested(destination: int, routeName: string, argument: var) {
            const navigator = shell.navigatorOf(destination)
            if (navigator)
                navigator.pushRoute(routeName, argument)
        }
        function onDestinationRootRequested(destination: int) {
            const navigator = shell.navigatorOf(destination)
            if (navigator)
                navigator.popToRoot()
        }
        function onMilestoneRequested(milestoneId: string, threshold: int, earnedDay: string) {
            milestone.threshold = threshold
            const sheet = shell.controller.milestoneSheetController()
            if (sheet)
                milestoneContent.setSource("qrc:/qt/qml/Osvara/Journey/JourneyMilestoneSheet.qml", {controller: sheet})
            milestone.open()
        }
    }

    DesktopWorkspace {
        id: workspace
        anchors.fill: parent
        focus: true
        controller: shell.controller
        onSearchRequested: shell.searchSection()
        onSettingsRequested: settings.open()
        onNewFolderRequested: folderDialog.ask("Create folder", "Folder name", "")

        DesktopDestinationNavigator {
            id: discover
            objectName: "desktop-discover-navigator"
            controller: shell.controller
            focus: shell.ui.index === ShellDestination.Discover
            rootItem: (shell.discoverController ? discoverPage.createObject(shell) : discoverPlaceholder.createObject(shell)) as Item
            onPageClosed: (routeName, result) => {
                if (shell.discoverController)
                    shell.discoverController.pageClosed(routeName)
            }
        }
        ComponentSlot {
            id: work
            objectName: "desktop-work"
            active: shell.ui.workBuilt
            // Made ahead once the shell shows and drawn once outside the window, so the first open
            // finds the page made, laid out at its size and its parts' pipelines built.
            ahead: shell.shown
            drawAhead: true
            focus: shell.ui.index === ShellDestination.Work
            sourceComponent: DesktopWorkSurface {
                id: surface
                anchors.fill: parent
                controller: shell.controller.chat
                ChatPage {
                    anchors.fill: parent
                    focus: true
                    held: !shell.ui.workBuilt
                    drawnAhead: work.drawnAhead
                    controller: shell.controller.chat
                    chatRouteArgs: shell.ui.hasChatArgs ? shell.ui.chatArgs : null
                    isCurrentDestination: shell.ui.index === ShellDestination.Work
                    contentBottomInset: 0
                    historyToggleAction: surface.historyToggle
                }
            }
        }
        ComponentSlot {
            id: scheduled
            active: shell.ui.scheduledBuilt
            focus: shell.ui.index === ShellDestination.Scheduled
            sourceComponent: DesktopDestinationNavigator {
                id: scheduledNavigator
                anchors.fill: parent
                objectName: "desktop-scheduled-navigator"
                controller: shell.controller
                rootItem: shell.controller.scheduledPageController() ? scheduledPageLoader.createObject(shell, {navigator: scheduledNavigator})
                                                                     : scheduledPlaceholder.createObject(shell)
            }
        }
        ComponentSlot {
            id: journey
            active: shell.ui.journeyBuilt
            focus: shell.ui.index === ShellDestination.Journey
            sourceComponent: DesktopDestinationNavigator {
                anchors.fill: parent
                objectName: "desktop-journey-navigator"
                controller: shell.controller
                rootItem: shell.controller.journeyPageController() ? journeyPageLoader.createObject(shell) : journeyPlaceholder.createObject(shell)
            }
        }
    }

    // The store, when the shell has one, else the Discover placeholder.
    readonly property DiscoverPageController discoverController: shell.controller.discoverPageController() as DiscoverPageController
    Component {
        id: discoverPage
        DiscoverPage {
            controller: shell.discoverController
        }
    }
    Component {
        id: discoverPlaceholder
        DestinationPlaceholder {
            objectName: "discoverPage"
            section: "Discover"
            comingText: "The agent store will be shown here."
        }
    }
    Connections {
        target: shell.discoverController
        function onPushRequested(routeName: string, argument: var) {
            discover.pushRoute(routeName, argument)
        }
        function onPagePushRequested(source: url, properties: var) {
            discover.pushPage(source, properties)
        }
        function onUseAgentRequested(packId: string, name: string, logoUrl: string, providerLogoUrls: list<string>) {
            shell.controller.useAgent(packId, name, logoUrl, providerLogoUrls)
        }
    }

    // The Scheduled destination's page, over the navigator that pushes its task details.
    Component {
        id: scheduledPageLoader
        Loader {
            required property var navigator
            Component.onCompleted: setSource("qrc:/qt/qml/Osvara/ScheduledTasks/ScheduledTasksPage.qml",
                                             {controller: shell.controller.scheduledPageController(),
                                              navigator: navigator})
        }
    }
    Component {
        id: scheduledPlaceholder
        DestinationPlaceholder {
            objectName: "scheduledPage"
            section: "Scheduled"
            comingText: "Your scheduled tasks will be listed here."
        }
    }

    // The Journey destination's page when the journey is on, else its placeholder.
    Component {
        id: journeyPageLoader
        Loader {
            Component.onCompleted: setSource("qrc:/qt/qml/Osvara/Journey/JourneyPage.qml",
                                             {controller: shell.controller.journeyPageController()})
        }
    }
    Component {
        id: journeyPlaceholder
        DestinationPlaceholder {
            objectName: "journeyPage"
            section: "Journey"
            comingText: "Your goals and milestones will be shown here."
        }
    }

    // The profile sheet over the window, at least 32 from every edge; it closes on a tap outside,
    // and logout's stack clear removes it with this page. The sheet sizes itself.
    Dialog {
        id: settings
        objectName: "profileSheet"
        anchors.centerIn: parent
        modal: true
        padding: 0
        margins: 32
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Item {}
        T.Overlay.modal: Rectangle {
            color: QentTheme.tokens.shade60b
        }
        onVisibleChanged: shell.controller.setOnTop(shell.StackView.status === StackView.Active && !settings.visible)
        onAboutToShow: {
            const sheet = shell.controller.profileSheetController()
            if (sheet)
                sheetContent.setSource("qrc:/qt/qml/Osvara/Profile/ProfileSheet.qml", {controller: sheet})
        }
        onClosed: sheetContent.source = ""
        Loader {
            id: sheetContent
        }
        Connections {
            target: sheetContent.item
            ignoreUnknownSignals: true
            function onCloseRequested() {
                settings.close()
            }
        }
    }

    // The milestone's celebration: at most 440 × 560 over a dark barrier; the journey's sheet when
    // there is one, else a plain line.
    AppDialog {
        id: milestone
        objectName: "milestoneSheet"
        property int threshold: 0
        anchors.centerIn: parent
        modal: true
        width: Math.min(440, shell.width - 48)
        height: Math.min(560, shell.height - 48)
        padding: 20
        T.Overlay.modal: Rectangle {
            color: QentTheme.tokens.shade70c
        }
        onClosed: {
            const sheet = shell.controller.milestoneSheetController()
            if (sheet)
                sheet.sheetClosed()
            Qt.callLater(() => {
                milestoneContent.source = ""
                shell.controller.milestoneDismissed()
            })
        }
        Label {
            visible: milestoneContent.status !== Loader.Ready
            textFormat: Text.PlainText
            text: "A streak of " + milestone.threshold + " days."
        }
        Loader {
            id: milestoneContent
            anchors.fill: parent
            onLoaded: item.closeRequested.connect(milestone.close)
        }
    }

    // Choosing a chat's goal, from the sidebar or the journey's linked work.
    Connections {
        target: shell.controller.workspaceSlots
        function onGoalChoiceRequested(conversationId: string, title: string) {
            if (goalChoice.status !== Loader.Null)
                return
            const chooser = shell.controller.newGoalChoice(conversationId, title)
            if (chooser)
                goalChoice.setSource("qrc:/qt/qml/Osvara/Journey/JourneyGoalChoiceHost.qml", {controller: chooser})
        }
    }
    Loader {
        id: goalChoice
        anchors.fill: parent
        Connections {
            target: goalChoice.item
            ignoreUnknownSignals: true
            function onEnded() {
                // Not while the host is still emitting.
                Qt.callLater(() => {
                    goalChoice.source = ""
                    shell.controller.workspaceSlots.endGoalChoice()
                })
            }
        }
    }

    // The sidebar's "New folder" asks in the history's dialog.
    SidebarDialog {
        id: folderDialog
        onSaved: name => shell.controller.createFolder(name)
    }
}
