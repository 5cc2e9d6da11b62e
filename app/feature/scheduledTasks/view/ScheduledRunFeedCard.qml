import QtQuick
import QtQuick.Layouts
import Osvara.Shared

// One finished run of the feed: its dot, task name, state, summary and time. One button.
AppBtn {
    id: card
    objectName: "runFeedCard"

    property string title
    property string stateLabel
    property string summary
    property bool faint: false
    property string time
    property bool unread: false
    property string tone: "primary"

    readonly property color toneColor: tone === "error" ? QentTheme.tokens.red59
                                     : tone === "muted" ? Qt.alpha(QentTheme.colors.grey1, 0.82)
                                     : QentTheme.colors.primaryAccent

    borderRadius: 14
    implicitHeight: column.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: QentTheme.colors.surfaceBackground
        border.width: 1
        border.color: QentTheme.colors.stroke
    }
    RowLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 5
            implicitWidth: card.unread ? 8 : 7
            implicitHeight: implicitWidth
            radius: implicitWidth / 2
            color: card.unread ? QentTheme.colors.primaryAccent : Qt.alpha(card.toneColor, 0.65)
        }
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "runFeedTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.weight: card.unread ? Font.ExtraBold : Font.DemiBold
                    color: QentTheme.colors.foreground
                }
                Text {
                    text: card.stateLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: card.toneColor
                }
            }
            Text {
                Layout.fillWidth: true
                visible: card.summary.length > 0
                text: card.summary
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font.pixelSize: 13
                color: QentTheme.colors.grey1
                opacity: card.faint ? 0.7 : 1
            }
            Text {
                text: card.time
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: QentTheme.colors.grey1
            }
        }
        Text {
            text: "\u203A"
            font.pixelSize: 18
            color: QentTheme.colors.grey1
        }
    }
}
