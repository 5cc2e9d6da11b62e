pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Journey

// The Journey destination: the goals on the left and, on the right, the overall progress or the
// selected goal with its month of activity and its linked work. It binds to its controller.
Item {
    id: page
    objectName: "journeyPage"

    required property JourneyPageController controller
    readonly property journeyPageState ui: controller.state
    readonly property bool reduceMotion: page.ui.reduceMotion

    function focusSearch() {
        search.forceActiveFocus()
    }

    Component.onCompleted: page.controller.start()

    Connections {
        target: page.controller
        function onEditGoalRequested(goalId: string) {
            editor.editor = page.controller.newGoalEditor(goalId)
            editor.open()
        }
        function onAttachWorkRequested(goalId: string, title: string) {
            attach.work = page.controller.newAttachWork(goalId)
            attach.open()
        }
        function onConfirmAchievedRequested(goalId: string, title: string) {
            confirm.goalId = goalId
            confirm.goalTitle = title
            confirm.open()
        }
    }

    DesktopSectionToolbar {
        id: toolbar
        width: parent.width
        title: "Journey"
    }

    // Before any summary: a spinner while fetching, else the error as a retry button.
    ColumnLayout {
        anchors.top: toolbar.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 48
        width: Math.min(900, parent.width)
        visible: !page.ui.hasSummary
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: page.ui.loading
            running: visible
        }
        Button {
            objectName: "journey-retry"
            Layout.alignment: Qt.AlignHCenter
            visible: !page.ui.loading && page.ui.retryText.length > 0
            flat: true
            text: page.ui.retryText
            onClicked: page.controller.refresh()
        }
    }

    RowLayout {
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 0
        visible: page.ui.hasSummary

        // Goals
        Rectangle {
            Layout.preferredWidth: 290
            Layout.fillHeight: true
            color: QentTheme.colors.surfaceBackground
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                RowLayout {
                    Text {
                        Layout.fillWidth: true
                        text: "Goals"
                        color: QentTheme.colors.foreground
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    AppToolButton {
                        objectName: "journey-add-goal"
                        text: "+"
                        enabled: !page.ui.busy
                        ToolTip.visible: hovered
                        ToolTip.text: "Add goal"
                        onClicked: page.controller.addGoal()
                    }
                }
                SearchField {
                    id: search
                    objectName: "journey-goal-search"
                    Layout.fillWidth: true
                    placeholderText: "Search goals"
                    onTextEdited: page.controller.setQuery(text)
                }
                ListView {
                    id: goalList
                    objectName: "journey-goal-list"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 8
                    model: page.controller.goals
                    delegate: Rectangle {
                        id: goalCard
                        required property string rowId
                        required property string title
                        required property string status
                        required property string statusLabel
                        required property bool active
                        required property journeyStripData strip
                        required property string latest
                        objectName: "journey-goal-" + rowId
                        width: ListView.view.width
                        implicitHeight: cardColumn.implicitHeight + 20
                        radius: 12
                        color: page.ui.goalId === rowId ? QentTheme.tokens.neutral19g : QentTheme.colors.background
                        TapHandler {
                            onTapped: page.controller.selectGoal(goalCard.rowId)
                        }
                        ColumnLayout {
                            id: cardColumn
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 6
                            RowLayout {
                                Text {
                                    text: "\u2691"
                                    color: QentTheme.tokens.violet66
                                }
                                Text {
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: goalCard.title
                                    color: QentTheme.colors.foreground
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                                JourneyGoalMenu {
                                    goalId: goalCard.rowId
                                    status: goalCard.status
                                    includeLink: true
                                    enabled: !page.ui.busy
                                    onChosen: action => page.controller.goalAction(goalCard.rowId, action)
                                }
                            }
                            Text {
                                visible: goalCard.statusLabel.length > 0
                                textFormat: Text.PlainText
                                text: goalCard.statusLabel
                                color: QentTheme.colors.grey1
                                font.pixelSize: 12
                            }
                            JourneyStripView {
                                dark: QentTheme.dark
                                Layout.fillWidth: true
                                compact: true
                                strip: goalCard.strip
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: goalCard.latest.length > 0
                                textFormat: Text.PlainText
                                text: goalCard.latest
                                color: QentTheme.colors.grey1
                                font.pixelSize: 12
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }

        // The right pane
        Flickable {
            id: pane
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: frame.implicitHeight
            DesktopContentFrame {
                id: frame
                width: pane.width
                maxWidth: 900
                topPadding: 25
                bottomPadding: 50

                ColumnLayout {
                    width: parent.width
                    spacing: 16
                    visible: page.ui.showProgress
                    Text {
                        text: "Your progress"
                        color: QentTheme.colors.foreground
                        font.pixelSize: 24
                        font.weight: Font.DemiBold
                    }
                    JourneyContributionGrid {
                        Layout.fillWidth: true
                        summary: page.ui
                    }
                    Text {
                        text: "Select a goal to see its linked work."
                        color: QentTheme.colors.grey1
                    }
                }

                ColumnLayout {
                    objectName: "journey-goal-detail"
                    width: parent.width
                    spacing: 16
                    visible: !page.ui.showProgress
                    RowLayout {
                        ColumnLayout {
                            Layout.fillWidth: true
                            Text {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: page.ui.goalTitle
                                color: QentTheme.colors.foreground
                                font.pixelSize: 28
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                            }
                            Text {
                                visible: page.ui.goalStatusLabel.length > 0
                                textFormat: Text.PlainText
                                text: page.ui.goalStatusLabel
                                color: QentTheme.colors.grey1
                            }
                        }
                        JourneyGoalMenu {
                            goalId: page.ui.goalId
                            status: page.ui.goalStatus
                            includeLink: false
                            enabled: !page.ui.busy
                            onChosen: action => page.controller.goalAction(page.ui.goalId, action)
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: monthColumn.implicitHeight + 32
                        radius: 16
                        color: QentTheme.colors.surfaceBackground
                        ColumnLayout {
                            id: monthColumn
                            anchors.fill: parent
                            anchors.margins: 16
                            spacing: 12
                            RowLayout {
                                Text {
                                    objectName: "journey-month-label"
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: page.ui.monthLabel
                                    color: QentTheme.colors.foreground
                                    font.weight: Font.DemiBold
                                }
                                AppToolButton {
                                    objectName: "journey-previous-month"
                                    text: "\u2039"
                                    enabled: page.ui.canPreviousMonth
                                    Accessible.name: "Previous month"
                                    onClicked: page.controller.moveMonth(-1)
                                }
                                AppToolButton {
                                    objectName: "journey-next-month"
                                    text: "\u203A"
                                    enabled: page.ui.canNextMonth
                                    Accessible.name: "Next month"
                                    onClicked: page.controller.moveMonth(1)
                                }
                            }
                            JourneyStripView {
                                dark: QentTheme.dark
                                objectName: "journey-month-strip"
                                Layout.fillWidth: true
                                strip: page.ui.strip
                            }
                        }
                    }
                    RowLayout {
                        Text {
                            Layout.fillWidth: true
                            text: "Linked work"
                            color: QentTheme.colors.foreground
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                        }
                        JourneyButton {
                            objectName: "journey-link-work"
                            visible: page.ui.goalActive
                            enabled: !page.ui.busy
                            text: "Link work"
                            onClicked: page.controller.goalAction(page.ui.goalId, "link")
                        }
                    }
                    Text {
                        visible: !page.ui.goalActive
                        text: "Reopen this goal to link a chat or begin new work."
                        color: QentTheme.colors.grey1
                    }
                    Column {
                        objectName: "linked-work-list"
                        Layout.fillWidth: true
                        visible: workRepeater.count > 0
                        Repeater {
                            id: workRepeater
                            model: page.controller.linkedWork
                            delegate: Rectangle {
                                id: row
                                required property string rowId
                                required property string title
                                required property string dateLabel
                                required property string day
                                required property string glyph
                                required property var icon
                                objectName: "linked-work-" + rowId
                                width: parent ? parent.width : 0
                                height: Math.max(58, rowLayout.implicitHeight + 16)
                                color: "transparent"
                                TapHandler {
                                    enabled: !page.ui.busy
                                    onTapped: page.controller.openWork(row.rowId)
                                }
                                RowLayout {
                                    id: rowLayout
                                    anchors.fill: parent
                                    anchors.margins: 8
                                    spacing: 12
                                    Rectangle {
                                        objectName: "workIconTile"
                                        implicitWidth: 34
                                        implicitHeight: 34
                                        radius: 8
                                        color: row.icon.backgroundIn(QentTheme.dark)
                                        Text {
                                            anchors.centerIn: parent
                                            textFormat: Text.PlainText
                                            text: row.glyph
                                            font.family: "lucide"
                                            color: row.icon.foregroundIn(QentTheme.dark)
                                        }
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        textFormat: Text.PlainText
                                        text: row.title
                                        color: QentTheme.colors.foreground
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        visible: row.dateLabel.length > 0
                                        textFormat: Text.PlainText
                                        text: row.dateLabel
                                        color: QentTheme.colors.grey1
                                        HoverHandler { id: dateHover }
                                        AppToolTip {
                                            visible: dateHover.hovered
                                            text: row.day
                                        }
                                    }
                                    AppToolButton {
                                        text: "\u22EF"
                                        enabled: !page.ui.busy
                                        ToolTip.visible: hovered
                                        ToolTip.text: "Change linked goal"
                                        onClicked: workMenu.open()
                                        AppMenu {
                                            id: workMenu
                                            AppMenuItem {
                                                text: "Change linked goal"
                                                onTriggered: page.controller.changeWorkGoal(row.rowId)
                                            }
                                        }
                                    }
                                }
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    x: 54
                                    width: parent.width - 54
                                    height: 1
                                    color: QentTheme.colors.stroke
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "journey-no-linked-work"
                        visible: page.ui.showNoLinkedWork
                        text: "No linked chats yet."
                        color: QentTheme.colors.grey1
                    }
                    JourneyLoadingShimmer {
                        dark: QentTheme.dark
                        id: shimmer
                        objectName: "linked-work-loading"
                        Layout.fillWidth: true
                        visible: page.ui.showWorkPlaceholder
                        reduceMotion: page.reduceMotion
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Loading linked work"
                        NumberAnimation on phase {
                            running: shimmer.visible && !page.reduceMotion
                            from: 0
                            to: 1
                            duration: 1700
                            loops: Animation.Infinite
                        }
                    }
                    JourneyButton {
                        objectName: "journey-load-more"
                        visible: page.ui.showLoadMore
                        prominent: false
                        text: "Load more work"
                        onClicked: page.controller.loadMore()
                    }
                }
            }
        }
    }

    JourneySnackBar {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 24
        text: page.ui.snack
    }

    AppDialog {
        id: confirm
        objectName: "journey-confirm-achieved"
        property string goalId
        property string goalTitle
        anchors.centerIn: parent
        modal: true
        title: "Mark this goal achieved?"
        Label {
            textFormat: Text.PlainText
            text: confirm.goalTitle
        }
        footer: DialogButtonBox {
            Button {
                objectName: "journey-not-yet"
                text: "Not yet"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "journey-achieved-yes"
                text: "I\u2019ve achieved it"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: page.controller.confirmAchieved(confirm.goalId, true)
        onRejected: page.controller.confirmAchieved(confirm.goalId, false)
    }

    JourneyAttachWork {
        id: attach
        anchors.centerIn: parent
        onClosed: page.controller.dialogClosed()
    }

    JourneyGoalEditor {
        id: editor
        anchors.centerIn: parent
        onClosed: {
            editor.editor = null
            page.controller.dialogClosed()
        }
    }
}
