import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.ScheduledTasks

// The "Scheduled" tab: the spinner, the error, the empty state or the cards with "Load more
// tasks". A drag past the top reloads.
Item {
    id: body
    objectName: "scheduledTasksListBody"

    required property ScheduledTasksPageController controller
    readonly property scheduledTasksPageState ui: controller.state
    property bool compact: false
    OsvaraLoadingIndicator {
        anchors.centerIn: parent
        visible: body.ui.tasksBody === "loading"
        size: 24
    }
    ScheduledTasksErrorState {
        anchors.fill: parent
        visible: body.ui.tasksBody === "error"
        message: body.ui.tasksError
        onRetry: body.controller.reloadTasks()
    }
    ScheduledTasksEmptyState {
        anchors.fill: parent
        visible: body.ui.tasksBody === "empty"
        title: "No scheduled tasks"
        message: "Tap + to create one."
        actionLabel: body.ui.hasTasksCursor ? "Load more tasks" : ""
        hasAction: body.ui.hasTasksCursor
        onActionTriggered: body.controller.loadMoreTasks()
    }
    ListView {
        id: list
        objectName: "scheduledTasksList"
        anchors.fill: parent
        visible: body.ui.tasksBody === "list"
        clip: true
        spacing: 12
        bottomMargin: 24
        boundsBehavior: Flickable.DragOverBounds
        model: body.controller.tasks
        onDragEnded: if (list.verticalOvershoot < -64) body.controller.reloadTasks()
        ScrollBar.vertical: ScrollBar {}
        delegate: ScheduledTaskCard {
            id: card
            required property var model
            width: ListView.view.width
            info: card.model.info
            busy: card.model.busy
            compact: body.compact
            onTapped: body.controller.tapTask(card.model.rowId)
            onActionRequested: action => body.controller.taskAction(card.model.rowId, action)
        }
        footer: Item {
            width: ListView.view.width
            height: body.ui.hasTasksCursor ? 52 : 0
            visible: body.ui.hasTasksCursor
            Button {
                objectName: "loadMoreTasks"
                anchors.centerIn: parent
                flat: true
                visible: !body.ui.loadingMore
                enabled: !body.ui.loadingMore
                text: "Load more tasks \u2193"
                onClicked: body.controller.loadMoreTasks()
            }
            OsvaraLoadingIndicator {
                anchors.centerIn: parent
                visible: body.ui.loadingMore
                size: 16
            }
        }
    }
}
