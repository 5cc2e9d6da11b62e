pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.ScheduledTasks
import Osvara.Notifications

// The Scheduled destination: search, the "Scheduled" and "Runs" tabs, and from 850 wide a list
// pane beside the selected task's plan. Everything it shows comes from its controller.
PageShell {
    id: page
    objectName: "scheduledTasksPage"

    required property ScheduledTasksPageController controller
    readonly property scheduledTasksPageState ui: controller.state
    // The page's navigator, which pushes a task's details.
    property var navigator: null

    function focusSearch() {
        const field = page.ui.wide ? wideSearch : narrowSearch
        field.forceActiveFocus()
        field.selectAll()
    }

    title: "Scheduled tasks"
    desktopToolbar: true
    showLeading: false
    trailing: AppBtn {
        objectName: "newScheduledTaskButton"
        implicitWidth: 32
        implicitHeight: 32
        semanticLabel: "New scheduled task"
        onClicked: page.controller.openEditor("")
        HoverHandler { id: plusHover }
        AppToolTip {
            visible: plusHover.hovered
            text: "New scheduled task"
        }
        Text {
            anchors.centerIn: parent
            text: "+"
            font.pixelSize: 22
            color: QentTheme.colors.foreground
        }
    }

    onWidthChanged: page.controller.setWidth(page.width)
    Component.onCompleted: {
        page.controller.setNotificationView(page.notificationHandle)
        page.controller.setWidth(page.width)
        page.controller.start()
    }
    Component.onDestruction: {
        page.controller.setNotificationView(null)
        page.controller.dispose()
    }
    // The page is its destination's root: its route is current while nothing lies above it.
    readonly property bool routeCurrent: page.navigator ? page.navigator.depth <= 1 : true
    onRouteCurrentChanged: page.controller.setRouteCurrent(page.routeCurrent)

    // The page's handle for the notification offer after a create, and its sheet.
    readonly property NotificationViewHandle notificationHandle: NotificationViewHandle {
        shown: page.visible
        routeCurrent: page.routeCurrent
    }
    NotificationPermissionSheet {
        handle: page.notificationHandle
    }

    Connections {
        target: page.controller
        function onEditorRequested(editor: ScheduledTaskEditorController) {
            editorDialog.editor = editor
            editorDialog.open()
        }
        function onDeleteConfirmRequested(taskId: string, text: string) {
            deleteDialog.taskId = taskId
            deleteDialog.message = text
            deleteDialog.open()
        }
        function onDetailsRequested(argument: var) {
            if (page.navigator)
                page.navigator.pushRoute("/scheduled-task-details", argument)
        }
    }

    component Banner: Rectangle {
        objectName: "createdTaskBanner"
        implicitHeight: bannerColumn.implicitHeight + 24
        radius: 14
        color: QentTheme.colors.surfaceBackground
        border.width: 1
        border.color: QentTheme.colors.stroke
        ColumnLayout {
            id: bannerColumn
            anchors.fill: parent
            anchors.margins: 12
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "createdTaskBannerText"
                    Layout.fillWidth: true
                    text: page.ui.bannerText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: QentTheme.colors.foreground
                }
                AppBtn {
                    objectName: "dismissTaskConfirmation"
                    implicitWidth: 28
                    implicitHeight: 28
                    semanticLabel: "Dismiss task confirmation"
                    HoverHandler { id: dismissHover }
                    AppToolTip {
                        visible: dismissHover.hovered
                        text: "Dismiss task confirmation"
                    }
                    onClicked: page.controller.dismissConfirmation()
                    Text {
                        anchors.centerIn: parent
                        text: "\u2715"
                        color: QentTheme.colors.grey1
                    }
                }
            }
            // "Enable alerts" while the task's updates cannot reach the user.
            Loader {
                objectName: "createdTaskNotificationSlot"
                active: page.controller.notificationAccess !== null
                sourceComponent: NotificationEnableAction {
                    objectName: "createdTaskNotificationAction"
                    controller: page.controller.notificationAccess
                    handle: page.notificationHandle
                    surfaceId: page.ui.confirmationTaskId
                    source: NotificationAccessController.Schedule
                }
            }
        }
    }

    // Narrow: one column in a frame of at most 760.
    DesktopContentFrame {
        id: narrow
        anchors.fill: parent
        visible: !page.ui.wide
        maxWidth: 760
        topPadding: 16
        bottomPadding: 12
        fillHeight: true
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 12
            SearchField {
                id: narrowSearch
                objectName: "scheduledSearchField"
                Layout.fillWidth: true
                placeholderText: "Search scheduled work"
                text: page.ui.query
                onTextEdited: page.controller.setQuery(text)
            }
            Banner {
                Layout.fillWidth: true
                visible: page.ui.showBanner
            }
            ScheduledTasksTabs {
                id: narrowTabs
                Layout.fillWidth: true
                currentIndex: page.ui.tab
                badgeText: page.ui.badgeText
                onCurrentIndexChanged: page.controller.setTab(currentIndex)
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: page.ui.tab
                ScheduledTasksListBody {
                    controller: page.controller
                }
                ScheduledRunsBody {
                    controller: page.controller
                    host: page
                }
            }
        }
    }

    // Wide: the list pane and the selected task's plan.
    RowLayout {
        anchors.fill: parent
        visible: page.ui.wide
        spacing: 0
        Rectangle {
            Layout.preferredWidth: 400
            Layout.fillHeight: true
            color: "transparent"
            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: QentTheme.colors.stroke
            }
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                SearchField {
                    id: wideSearch
                    objectName: "scheduledSearchFieldWide"
                    Layout.fillWidth: true
                    placeholderText: "Search scheduled work"
                    text: page.ui.query
                    onTextEdited: page.controller.setQuery(text)
                }
                ScheduledTasksTabs {
                    Layout.fillWidth: true
                    currentIndex: page.ui.tab
                    badgeText: page.ui.badgeText
                    onCurrentIndexChanged: page.controller.setTab(currentIndex)
                }
                StackLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: page.ui.tab
                    ScheduledTasksListBody {
                        controller: page.controller
                        compact: true
                    }
                    ScheduledRunsBody {
                        controller: page.controller
                        host: page
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Text {
                anchors.centerIn: parent
                visible: !page.ui.hasSelection
                text: "Select a scheduled task to see its plan and next run."
                color: QentTheme.colors.grey1
                font.pixelSize: 14
            }
            Flickable {
                anchors.fill: parent
                visible: page.ui.hasSelection
                contentHeight: plan.implicitHeight
                clip: true
                DesktopContentFrame {
                    id: plan
                    width: parent.width
                    maxWidth: 760
                    topPadding: 38
                    bottomPadding: 48
                    ColumnLayout {
                        width: parent.width
                        spacing: 14
                        Text {
                            text: "SCHEDULED TASK"
                            font.pixelSize: 12
                            font.letterSpacing: 1
                            font.weight: Font.DemiBold
                            color: QentTheme.colors.grey1
                        }
                        Text {
                            objectName: "selectedTaskTitle"
                            Layout.fillWidth: true
                            text: page.ui.selectedTitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 28
                            font.weight: Font.DemiBold
                            color: QentTheme.colors.foreground
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 52
                            radius: 12
                            color: "transparent"
                            border.width: 1
                            border.color: QentTheme.colors.stroke
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 14
                                Image {
                                    source: "icons/calendar.svg"
                                    sourceSize.width: 18
                                    sourceSize.height: 18
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: page.ui.selectedSchedule
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: QentTheme.colors.foreground
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    objectName: "selectedTaskStatus"
                                    text: page.ui.selectedActive ? "Active" : "Paused"
                                    color: page.ui.selectedActive ? QentTheme.tokens.green40 : QentTheme.colors.grey1
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                        Text {
                            text: "Instructions"
                            font.weight: Font.DemiBold
                            color: QentTheme.colors.foreground
                        }
                        Text {
                            Layout.fillWidth: true
                            text: page.ui.selectedInstructions
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: QentTheme.colors.foreground
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: page.ui.selectedError.length > 0
                            text: page.ui.selectedError
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: QentTheme.tokens.red75b
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 10
                            Button {
                                objectName: "fullDetailsButton"
                                text: "Full details \u2197"
                                highlighted: true
                                onClicked: page.controller.openDetails(page.ui.selectedTaskId)
                            }
                            Button {
                                objectName: "editPlanButton"
                                text: "\u270E Edit plan"
                                onClicked: page.controller.openEditor(page.ui.selectedTaskId)
                            }
                        }
                    }
                }
            }
        }
    }

    ScheduledTaskEditorDialog {
        id: editorDialog
        onAgentPageRequested: (route, argument) => {
            if (page.navigator)
                page.navigator.pushRoute(route, argument)
            else if (editorDialog.editor)
                editorDialog.editor.agentPageClosed()
        }
    }
    Connections {
        target: page.navigator
        ignoreUnknownSignals: true
        function onPageClosed(routeName: string, result: var) {
            if (editorDialog.editor)
                editorDialog.editor.agentPageClosed()
        }
    }
    ScheduledDeleteDialog {
        id: deleteDialog
        property string taskId
        onAnswered: remove => page.controller.confirmDelete(deleteDialog.taskId, remove)
    }
}
