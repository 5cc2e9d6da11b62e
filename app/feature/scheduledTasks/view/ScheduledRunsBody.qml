import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.ScheduledTasks

// The "Runs" tab: the error, the spinner, "No runs yet" or the feed with its day headers. A drag
// past the top reloads.
Item {
    id: body
    objectName: "scheduledRunsBody"

    required property ScheduledTasksPageController controller
    readonly property scheduledTasksPageState ui: controller.state
    // The page the run reports open over.
    property Item host: null
    OsvaraLoadingIndicator {
        anchors.centerIn: parent
        visible: body.ui.runsBody === "loading"
        size: 24
    }
    ScheduledTasksErrorState {
        anchors.fill: parent
        visible: body.ui.runsBody === "error"
        message: body.ui.runsError
        onRetry: body.controller.reloadRuns()
    }
    ScheduledTasksEmptyState {
        anchors.fill: parent
        visible: body.ui.runsBody === "empty"
        title: "No runs yet"
        message: "Completed task results will appear here."
    }
    ListView {
        id: feed
        objectName: "scheduledRunsList"
        anchors.fill: parent
        visible: body.ui.runsBody === "list"
        clip: true
        bottomMargin: 24
        boundsBehavior: Flickable.DragOverBounds
        model: body.controller.runs
        onDragEnded: if (feed.verticalOvershoot < -64) body.controller.reloadRuns()
        ScrollBar.vertical: ScrollBar {}
        delegate: ColumnLayout {
            id: entry
            required property string runId
            required property string header
            required property string title
            required property string stateLabel
            required property string summary
            required property bool faint
            required property string time
            required property bool unread
            required property string tone
            required property string accessible
            width: ListView.view.width
            spacing: 0
            Text {
                objectName: "runDayHeader"
                visible: entry.header.length > 0
                Layout.topMargin: 6
                Layout.bottomMargin: 8
                text: entry.header
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Bold
                color: QentTheme.colors.grey1
            }
            ScheduledRunFeedCard {
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                title: entry.title
                stateLabel: entry.stateLabel
                summary: entry.summary
                faint: entry.faint
                time: entry.time
                unread: entry.unread
                tone: entry.tone
                semanticLabel: entry.accessible
                onClicked: body.controller.openRun(body.host, entry.runId)
            }
        }
        footer: Item {
            width: ListView.view.width
            height: body.ui.hasRunsCursor ? 48 : 0
            Button {
                anchors.centerIn: parent
                visible: body.ui.hasRunsCursor
                flat: true
                text: "Load more results"
                onClicked: body.controller.loadMoreRuns()
            }
        }
    }
}
