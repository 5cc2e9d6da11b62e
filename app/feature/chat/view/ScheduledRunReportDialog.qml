import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// A scheduled run's report: its title, summary (or the question it waits on) and the Markdown
// report, in a dialog at most 640 px wide. Closing it tells the results it went.
AppPopup {
    id: dialog
    required property ScheduledResultActions results
    objectName: "scheduledReport"
    modal: true
    focus: true
    visible: results.reportOpen
    parent: T.Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: Math.min(640, (parent ? parent.width : 640) - 48)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 80)
    padding: 22
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: dialog.results.closeReport()
    background: Rectangle {
        radius: 18
        color: QentTheme.colors.surfaceBackground
        border.width: 1
        border.color: QentTheme.colors.stroke
        OverlayTapBarrier {}
    }
    contentItem: ColumnLayout {
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "reportTitle"
                Layout.fillWidth: true
                text: dialog.results.reportTitle
                elide: Text.ElideRight
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: QentTheme.colors.foreground
            }
            ChatPillButton {
                text: "Close"
                onClicked: dialog.close()
            }
        }
        Text {
            objectName: "reportSummary"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.results.reportQuestion.length > 0 ? dialog.results.reportQuestion : dialog.results.reportSummary
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: QentTheme.colors.grey1
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Math.min(420, report.implicitHeight)
            visible: dialog.results.reportMarkdown.length > 0
            clip: true
            MessageMarkdownContent {
                id: report
                objectName: "reportMarkdown"
                width: dialog.availableWidth
                text: dialog.results.reportMarkdown
                isStreaming: false
            }
        }
    }
}
