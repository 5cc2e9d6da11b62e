import QtQuick
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Store

// A collection entry, 94 high at least: the logo at 60, the title over the tagline or summary and
// the rating line, then the action button with its price. A tap on the row opens the item.
Item {
    id: row
    objectName: "storeCompactRow"
    required property storeCard card
    signal opened
    signal activated

    implicitHeight: Math.max(94, line.implicitHeight + 16)

    MouseArea {
        anchors.fill: parent
        onClicked: row.opened()
    }
    RowLayout {
        id: line
        anchors.fill: parent
        spacing: 14
        StoreItemLogo {
            card: row.card
            size: 60
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "storeCompactRowTitle"
                Layout.fillWidth: true
                text: row.card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: QentTheme.colors.foreground
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: row.card.summary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: QentTheme.colors.grey1
                font.pixelSize: 12
            }
            Text {
                visible: row.card.ratingLine.length > 0
                text: row.card.ratingLine
                textFormat: Text.PlainText
                color: QentTheme.colors.grey1
                font.pixelSize: 12
            }
        }
        StoreActionButton {
            card: row.card
            onActivated: row.activated()
        }
    }
}
