pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Journey
import Osvara.Shared

// "Link this chat": the active goals, then keeping the chat as general work or adding a goal.
Item {
    id: sheet
    objectName: "journey-goal-choice"

    required property JourneyGoalChoiceController controller
    signal closeRequested()
    signal chosen(string answer)

    implicitWidth: 480
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 8
        RowLayout {
            Text {
                Layout.fillWidth: true
                text: "Link this chat"
                color: QentTheme.tokens.neutral97b
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            AppToolButton {
                text: "\u2715"
                ToolTip.visible: hovered
                ToolTip.text: "Close"
                onClicked: sheet.closeRequested()
            }
        }
        Text {
            Layout.fillWidth: true
            visible: sheet.controller.chatTitle.length > 0
            textFormat: Text.PlainText
            text: sheet.controller.chatTitle
            color: QentTheme.tokens.neutral75
            elide: Text.ElideRight
        }
        BusyIndicator {
            visible: !sheet.controller.ready
            running: visible
        }
        Repeater {
            model: sheet.controller.goals
            delegate: Button {
                id: goalRow
                required property string rowId
                required property string title
                objectName: "journey-choice-" + rowId
                Layout.fillWidth: true
                Layout.minimumHeight: 52
                text: "\u2691  " + title
                font.pixelSize: 15
                onClicked: sheet.chosen(goalRow.rowId)
            }
        }
        Text {
            visible: sheet.controller.noGoals
            text: "No goals yet."
            color: QentTheme.tokens.neutral75
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: QentTheme.tokens.neutral26b
        }
        Button {
            objectName: "journey-choice-remove"
            Layout.fillWidth: true
            flat: true
            text: "Keep as general work"
            onClicked: sheet.chosen("remove")
        }
        Button {
            objectName: "journey-choice-add"
            Layout.fillWidth: true
            flat: true
            text: "+  Add a goal"
            palette.buttonText: QentTheme.tokens.violet66
            onClicked: sheet.chosen("add")
        }
    }
}
