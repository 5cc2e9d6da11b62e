import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.ScheduledTasks

// One task's details: its schedule, status, autonomy and agents, why it stopped, the link into
// its conversation and its recent runs. Everything it shows comes from its controller.
PageShell {
    id: page
    objectName: "scheduledTaskDetailsPage"

    // The route's arguments; the controller already holds them.
    property string taskId
    property var task
    property var runId
    property string routeName
    property ScheduledTaskDetailsController controller: null
    readonly property scheduledTaskDetailsState ui: controller ? controller.state : emptyState
    property scheduledTaskDetailsState emptyState

    title: "Scheduled task"
    trailing: AppBtn {
        objectName: "taskActionsButton"
        visible: page.ui.phase === "task"
        enabled: !page.ui.busy
        implicitWidth: 32
        implicitHeight: 32
        semanticLabel: "Task actions"
        onClicked: menu.popup()
        Text {
            anchors.centerIn: parent
            text: "\u22EF"
            font.pixelSize: 18
            color: QentTheme.colors.foreground
        }
        HoverHandler { id: menuHover }
        AppToolTip {
            visible: menuHover.hovered
            text: "Task actions"
        }
        AppMenu {
            id: menu
            objectName: "taskActionsMenu"
            Repeater {
                model: page.ui.menuLabels
                delegate: AppMenuItem {
                    required property int index
                    required property string modelData
                    objectName: "menu-" + modelData
                    text: modelData
                    onTriggered: page.controller.action(page.ui.menuActions[index])
                }
            }
        }
    }

    // The destination's stack this page stands in; its pages open above this one.
    function destinationNavigator() {
        let p = page.parent
        while (p) {
            if (typeof p.pushRoute === "function")
                return p
            p = p.parent
        }
        return null
    }

    // Found once the page stands in its stack.
    property var stackNavigator: null

    Component.onCompleted: {
        page.stackNavigator = page.destinationNavigator()
        if (page.controller)
            page.controller.start()
    }
    Component.onDestruction: if (page.controller) page.controller.dispose()

    Connections {
        target: page.controller
        function onEditorRequested(editor: ScheduledTaskEditorController) {
            editorDialog.editor = editor
            editorDialog.open()
        }
        function onDeleteConfirmRequested(text: string) {
            deleteDialog.message = text
            deleteDialog.open()
        }
        function onCloseRequested() {
            page.close()
        }
        function onPushRequested(route: string, argument: var) {
            if (page.stackNavigator)
                page.stackNavigator.pushRoute(route, argument)
        }
    }

    Item {
        anchors.fill: parent
        visible: page.ui.phase !== "task"
        OsvaraLoadingIndicator {
            anchors.centerIn: parent
            visible: page.ui.phase === "loading"
            size: 24
        }
        Text {
            objectName: "detailsError"
            anchors.centerIn: parent
            visible: page.ui.phase === "error"
            text: page.ui.errorText
            textFormat: Text.PlainText
            color: QentTheme.colors.grey1
        }
    }

    component SettingRow: RowLayout {
        property string label
        property string value
        Layout.fillWidth: true
        Layout.minimumHeight: 60
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Text {
            textFormat: Text.PlainText
            text: parent.label
            color: QentTheme.colors.grey1
            font.pixelSize: 14
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: parent.value
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: QentTheme.colors.foreground
            font.pixelSize: 14
        }
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        implicitHeight: 1
        color: QentTheme.colors.stroke
    }

    ListView {
        id: body
        objectName: "detailsList"
        anchors.fill: parent
        visible: page.ui.phase === "task"
        clip: true
        model: page.controller && page.ui.runsPhase === "list" ? page.controller.runs : null
        ScrollBar.vertical: ScrollBar {}
        header: ColumnLayout {
            width: body.width
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 20
                implicitWidth: pill.implicitWidth + 24
                implicitHeight: 28
                radius: 14
                color: QentTheme.colors.surfaceBackground
                Text {
                    id: pill
                    anchors.centerIn: parent
                    text: page.ui.pill
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: QentTheme.colors.grey1
                }
            }
            Text {
                objectName: "detailsTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                horizontalAlignment: Text.AlignHCenter
                text: page.ui.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 26
                font.weight: Font.DemiBold
                color: QentTheme.colors.foreground
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                horizontalAlignment: Text.AlignHCenter
                text: page.ui.instructions
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: QentTheme.colors.foreground
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                implicitHeight: settings.implicitHeight
                radius: 14
                color: "transparent"
                border.width: 1
                border.color: QentTheme.colors.stroke
                ColumnLayout {
                    id: settings
                    width: parent.width
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.minimumHeight: 60
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Text {
                            textFormat: Text.PlainText
                            objectName: "statusLabel"
                            Layout.fillWidth: true
                            text: page.ui.statusLabel
                            color: QentTheme.colors.grey1
                            font.pixelSize: 14
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "statusValue"
                            visible: !page.ui.showSwitch
                            text: page.ui.statusValue
                            color: QentTheme.colors.foreground
                        }
                        Switch {
                            objectName: "activeSwitch"
                            visible: page.ui.showSwitch && !page.ui.busy
                            checked: page.ui.switchOn
                            onToggled: {
                                checked = Qt.binding(() => page.ui.switchOn)
                                page.controller.toggleActive()
                            }
                        }
                        OsvaraLoadingIndicator {
                            visible: page.ui.showSwitch && page.ui.busy
                            size: 18
                        }
                    }
                    Divider {}
                    SettingRow {
                        label: "Schedule"
                        value: page.ui.schedule
                    }
                    Divider {}
                    SettingRow {
                        label: "Next run"
                        value: page.ui.nextRun
                    }
                    Divider {}
                    SettingRow {
                        label: "Autonomy"
                        value: page.ui.autonomy
                    }
                    Divider {
                        visible: page.ui.agents.length > 0
                    }
                    SettingRow {
                        visible: page.ui.agents.length > 0
                        label: "Agents"
                        value: page.ui.agents
                    }
                }
            }
            Rectangle {
                objectName: "blockedPanel"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                visible: page.ui.blocked
                implicitHeight: blocked.implicitHeight + 28
                radius: 14
                color: page.ui.blockedIsError ? Qt.alpha(QentTheme.tokens.red59, 0.08) : QentTheme.colors.surfaceBackground
                ColumnLayout {
                    id: blocked
                    anchors.fill: parent
                    anchors.margins: 14
                    RowLayout {
                        Image {
                            source: "icons/warning.svg"
                            sourceSize.width: 18
                            sourceSize.height: 18
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "blockedTitle"
                            text: page.ui.blockedTitle
                            font.weight: Font.DemiBold
                            color: page.ui.blockedIsError ? QentTheme.tokens.red59 : QentTheme.colors.foreground
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: page.ui.blockedText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: QentTheme.colors.foreground
                    }
                    Button {
                        objectName: "fixButton"
                        visible: page.ui.fixLabel.length > 0
                        flat: true
                        text: page.ui.fixLabel
                        onClicked: page.controller.fixSetup()
                    }
                }
            }
            Button {
                objectName: "conversationLink"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                enabled: !page.ui.busy
                text: page.ui.conversationLabel
                onClicked: page.controller.discuss()
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Text {
                    Layout.fillWidth: true
                    text: "Recent runs"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: QentTheme.colors.foreground
                }
                Button {
                    objectName: "cancelRunButton"
                    visible: page.ui.running
                    flat: true
                    text: "\u25A0 Cancel"
                    onClicked: page.controller.cancelActive()
                }
            }
            OsvaraLoadingIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: page.ui.runsPhase === "loading"
                size: 20
            }
            Text {
                objectName: "runsError"
                Layout.leftMargin: 24
                visible: page.ui.runsPhase === "error"
                text: page.ui.runsError
                textFormat: Text.PlainText
                color: QentTheme.tokens.red59
            }
            ColumnLayout {
                objectName: "noRuns"
                Layout.fillWidth: true
                visible: page.ui.runsPhase === "empty"
                spacing: 6
                Image {
                    Layout.alignment: Qt.AlignHCenter
                    source: "icons/clock.svg"
                    sourceSize.width: 24
                    sourceSize.height: 24
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "No runs yet"
                    font.weight: Font.DemiBold
                    color: QentTheme.colors.foreground
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Run the task now to test it."
                    color: QentTheme.colors.grey1
                }
                Button {
                    objectName: "runNowButton"
                    Layout.alignment: Qt.AlignHCenter
                    visible: page.ui.showRunNow
                    enabled: !page.ui.busy
                    text: "\u25B6 Run now"
                    onClicked: page.controller.action(ScheduledTaskCardAction.run)
                }
            }
        }
        delegate: ColumnLayout {
            id: runRow
            required property string runId
            required property string time
            required property string summary
            required property string tone
            required property bool canApprove
            required property string accessible
            width: body.width
            spacing: 6
            AppBtn {
                objectName: "runRow"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                implicitHeight: lines.implicitHeight + 20
                semanticLabel: runRow.accessible
                onClicked: page.controller.openRun(page, runRow.runId)
                RowLayout {
                    anchors.fill: parent
                    spacing: 10
                    Rectangle {
                        implicitWidth: 9
                        implicitHeight: 9
                        radius: 4.5
                        color: runRow.tone === "error" ? QentTheme.tokens.red59 : runRow.tone === "muted"
                               ? Qt.alpha(QentTheme.colors.grey1, 0.82) : QentTheme.colors.primaryAccent
                    }
                    ColumnLayout {
                        id: lines
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            text: runRow.time
                            textFormat: Text.PlainText
                            color: QentTheme.colors.foreground
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: runRow.summary.length > 0
                            text: runRow.summary
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            color: QentTheme.colors.grey1
                        }
                        Text {
                            text: "View full report"
                            color: QentTheme.colors.primaryAccent
                        }
                    }
                    Text {
                        text: "\u203A"
                        font.pixelSize: 18
                        color: QentTheme.colors.grey1
                    }
                }
            }
            Button {
                objectName: "approveButton"
                Layout.leftMargin: 43
                visible: runRow.canApprove
                text: "\u25B6 Approve and continue"
                onClicked: page.controller.approve(runRow.runId)
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                implicitHeight: 1
                color: QentTheme.colors.stroke
            }
        }
        footer: Item {
            width: body.width
            height: page.ui.hasRunsCursor ? 52 : 24
            Button {
                objectName: "loadOlderRuns"
                anchors.centerIn: parent
                visible: page.ui.hasRunsCursor
                flat: true
                text: "Load older runs \u2193"
                onClicked: page.controller.loadMoreRuns()
            }
        }
    }

    ScheduledTaskEditorDialog {
        id: editorDialog
        onAgentPageRequested: (route, argument) => {
            if (page.stackNavigator)
                page.stackNavigator.pushRoute(route, argument)
            else if (editorDialog.editor)
                editorDialog.editor.agentPageClosed()
        }
    }
    Connections {
        target: page.stackNavigator
        ignoreUnknownSignals: true
        function onPageClosed(routeName: string, result: var) {
            if (editorDialog.editor)
                editorDialog.editor.agentPageClosed()
        }
    }
    ScheduledDeleteDialog {
        id: deleteDialog
        onAnswered: remove => page.controller.confirmDelete(remove)
    }
}
