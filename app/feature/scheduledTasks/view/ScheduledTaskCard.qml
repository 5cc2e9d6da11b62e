import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.ScheduledTasks

// One task of the "Scheduled" tab: its name, the switch (or the last run's label), the
// instructions, the schedule, the short status and the action menu. The whole card is a button.
AppBtn {
    id: card
    objectName: "scheduledTaskCard"

    required property scheduledTaskCardData info
    property bool busy: false
    property bool compact: false

    signal tapped()
    signal actionRequested(int action)

    readonly property color errorColor: QentTheme.tokens.red59
    readonly property color toneColor: card.info.tone === "error" ? errorColor
                                     : card.info.tone === "primary" ? QentTheme.colors.primaryAccent
                                     : QentTheme.colors.grey1

    semanticLabel: card.info.accessibleLabel
    borderRadius: compact ? 14 : 22
    implicitHeight: column.implicitHeight + (compact ? 24 : 36)
    onClicked: card.tapped()

    Rectangle {
        anchors.fill: parent
        radius: card.compact ? 14 : 22
        color: QentTheme.colors.surfaceBackground
        border.width: 1
        border.color: QentTheme.colors.stroke
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: card.compact ? 12 : 18
        spacing: card.compact ? 6 : 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Text {
                objectName: "taskCardTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.info.title
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font.pixelSize: card.compact ? 14 : 16
                font.weight: Font.DemiBold
                color: QentTheme.colors.foreground
            }
            OsvaraLoadingIndicator {
                objectName: "taskCardBusy"
                visible: card.busy
                size: 18
            }
            Text {
                objectName: "taskCardLastRun"
                visible: !card.busy && !card.info.showSwitch
                textFormat: Text.PlainText
                text: card.info.lastRunLabel
                font.pixelSize: 12
                color: card.toneColor
            }
            Switch {
                objectName: "taskCardSwitch"
                visible: !card.busy && card.info.showSwitch
                checked: card.info.switchOn
                Accessible.name: card.info.switchLabel
                onToggled: {
                    checked = Qt.binding(() => card.info.switchOn)
                    card.actionRequested(card.info.switchAction)
                }
            }
        }
        Text {
            objectName: "taskCardInstructions"
            Layout.fillWidth: true
            visible: text.length > 0
            textFormat: Text.PlainText
            text: card.info.instructions
            maximumLineCount: card.compact ? 1 : 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            font.pixelSize: card.compact ? 12 : 13
            color: QentTheme.colors.grey1
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: QentTheme.colors.stroke
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Image {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                sourceSize.width: 28
                sourceSize.height: 28
                source: "icons/calendar.svg"
                opacity: 0.9
                Rectangle {
                    anchors.fill: parent
                    color: card.info.needsAttention ? card.errorColor : QentTheme.colors.primaryAccent
                    opacity: 0.25
                    radius: 3
                }
            }
            Text {
                objectName: "taskCardSchedule"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.info.scheduleText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                color: QentTheme.colors.grey1
            }
            Text {
                objectName: "taskCardShortStatus"
                visible: text.length > 0
                textFormat: Text.PlainText
                text: card.info.shortStatus
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: card.toneColor
            }
            AppBtn {
                id: menuButton
                objectName: "taskCardMenu"
                implicitWidth: 28
                implicitHeight: 28
                semanticLabel: "Task actions"
                onClicked: menu.openBelow(menuButton)
                Text {
                    anchors.centerIn: parent
                    text: "•••"
                    font.pixelSize: 12
                    color: QentTheme.colors.grey1
                }
                HoverHandler { id: menuHover }
                AppToolTip {
                    visible: menuHover.hovered
                    text: "Task actions"
                }
            }
        }
    }

    AppMenu {
        id: menu
        objectName: "taskCardActions"
    }
    Instantiator {
        model: card.info.menuLabels
        delegate: AppMenuItem {
            required property int index
            required property string modelData
            objectName: "taskCardAction"
            text: modelData
            onTriggered: card.actionRequested(card.info.menuActions[index])
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
