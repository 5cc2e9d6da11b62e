import QtQuick
import QtQuick.Layouts
import Osvara.Chat.Controller
import Osvara.Shared

// A scheduled task's finished run: its status, title and summary (or the question it needs
// answered), "Reply" when it waits for the user, and "Read report". A tap anywhere opens the report.
Rectangle {
    id: card
    property scheduledCardView result
    signal opened()
    signal replied()
    readonly property var scheme: QentTheme.theme.colorScheme
    readonly property color statusColor: result.status === ScheduledRunStatus.Failed ? scheme.error
                                       : (result.status === ScheduledRunStatus.Blocked ? scheme.tertiary : QentTheme.colors.grey1)
    objectName: "scheduledResultCard"
    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: QentTheme.colors.surfaceBackground
    border.width: 1
    border.color: QentTheme.colors.stroke

    TapHandler {
        onTapped: card.opened()
    }

    ColumnLayout {
        id: column
        x: 16
        y: 14
        width: parent.width - 32
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                objectName: "scheduledStatusIcon"
                implicitWidth: 20
                implicitHeight: 20
                radius: 10
                color: "transparent"
                border.width: 1.5
                border.color: card.statusColor
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: card.result.needsInput ? "?" : "✓"
                    font.pixelSize: 12
                    font.bold: true
                    color: card.statusColor
                }
            }
            Text {
                objectName: "scheduledTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.result.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: QentTheme.colors.foreground
            }
        }
        Text {
            objectName: "scheduledBody"
            Layout.fillWidth: true
            visible: card.result.body.length > 0
            textFormat: Text.PlainText
            text: card.result.body
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 14
            lineHeight: 1.35
            color: QentTheme.colors.grey1
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ChatPillButton {
                objectName: "scheduledReply"
                visible: card.result.needsInput
                text: "↩  Reply"
                Accessible.name: "Reply"
                onClicked: card.replied()
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: "↗"
                font.pixelSize: 12
                color: QentTheme.colors.grey1
            }
            Text {
                objectName: "scheduledReadReport"
                text: "Read report"
                font.pixelSize: 12
                color: QentTheme.colors.grey1
            }
        }
    }
}
