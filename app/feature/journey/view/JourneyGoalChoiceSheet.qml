pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Journey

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
                color: "#F5F1FF"
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            ToolButton {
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
            color: "#B9B2CC"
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
            color: "#B9B2CC"
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: "#3A3450"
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
            palette.buttonText: "#9078D8"
            onClicked: sheet.chosen("add")
        }
    }
}
