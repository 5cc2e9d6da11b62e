import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared

// A date picker over a month grid, from 1 January 1900 to 1 January 2100. picked gives the date;
// closing without a choice gives nothing.
AppPopup {
    id: dialog
    property date selectedDate: new Date()
    readonly property date minimumDate: new Date(1900, 0, 1)
    readonly property date maximumDate: new Date(2100, 0, 1)
    property int shownYear: selectedDate.getFullYear()
    property int shownMonth: selectedDate.getMonth()
    readonly property color accent: QentTheme.tokens.violet70
    signal picked(date date)
    objectName: "askDatePicker"
    modal: true
    padding: 16
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        shownYear = selectedDate.getFullYear()
        shownMonth = selectedDate.getMonth()
    }
    background: Rectangle {
        radius: 18
        color: QentTheme.tokens.neutral12c
        border.width: 1
        border.color: QentTheme.tokens.veil8
        OverlayTapBarrier {}
    }

    function shift(months) {
        const index = shownYear * 12 + shownMonth + months
        if (index < 1900 * 12 || index > 2100 * 12)
            return
        shownYear = Math.floor(index / 12)
        shownMonth = index % 12
    }
    function inRange(day) {
        return day >= minimumDate && day <= maximumDate
    }
    function sameDay(a, b) {
        return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
    }

    contentItem: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            AskStepButton {
                objectName: "askDatePrevious"
                text: "Previous month"
                glyph: "‹"
                onClicked: dialog.shift(-1)
            }
            Text {
                objectName: "askDateMonth"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: grid.title
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: QentTheme.tokens.neutral94
            }
            AskStepButton {
                objectName: "askDateNext"
                text: "Next month"
                glyph: "›"
                onClicked: dialog.shift(1)
            }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            // The row and the grid hand each delegate its day as `model` (they also set context
            // properties, which components bound to this file refuse).
            delegate: Text {
                required property var model
                textFormat: Text.PlainText
                text: model.shortName
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12
                color: QentTheme.tokens.neutral64c
            }
        }
        MonthGrid {
            id: grid
            objectName: "askMonthGrid"
            Layout.fillWidth: true
            implicitWidth: 7 * 40
            year: dialog.shownYear
            month: dialog.shownMonth
            delegate: Rectangle {
                id: cell
                required property var model
                readonly property bool chosen: dialog.sameDay(model.date, dialog.selectedDate)
                readonly property bool usable: model.month === grid.month && dialog.inRange(model.date)
                implicitWidth: 40
                implicitHeight: 36
                radius: 18
                color: chosen ? dialog.accent : "transparent"
                opacity: usable ? 1 : 0.3
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: cell.model.day
                    font.pixelSize: 14
                    color: QentTheme.tokens.neutral94
                }
            }
            onClicked: date => {
                if (date.getMonth() !== grid.month || !dialog.inRange(date))
                    return
                dialog.selectedDate = date
                dialog.close()
                dialog.picked(date)
            }
        }
    }
}
