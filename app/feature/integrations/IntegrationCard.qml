import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared

// One external chat channel: its icon tile, name, description and the Enable or Disable button.
Rectangle {
    id: card

    property string title: ""
    property string description: ""
    property bool channelEnabled: false
    default property alias icon: tile.data
    signal toggled

    implicitHeight: row.implicitHeight + 28
    radius: 16
    color: QentTheme.tokens.neutral12g

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        Rectangle {
            id: tile
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: QentTheme.tokens.neutral22
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                textFormat: Text.PlainText
                text: card.title
                font.pixelSize: 17
                font.weight: Font.Medium
                color: QentTheme.tokens.neutral96
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.description
                font.pixelSize: 12
                lineHeight: 1.3
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: QentTheme.tokens.neutral66b
            }
            Button {
                id: toggle
                objectName: "integration-toggle-" + card.title.toLowerCase()
                Layout.topMargin: 6
                text: card.channelEnabled ? "Disable" : "Enable"
                onClicked: card.toggled()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: toggle.text
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    horizontalAlignment: Text.AlignHCenter
                    color: QentTheme.tokens.neutral100
                }
                background: Rectangle {
                    implicitWidth: 88
                    implicitHeight: 30
                    radius: 15
                    color: card.channelEnabled ? QentTheme.tokens.neutral25d : QentTheme.tokens.blue57
                }
            }
        }
    }
}
