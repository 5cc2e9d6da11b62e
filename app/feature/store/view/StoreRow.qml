import QtQuick
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Store

// A storefront row: the rank when ranked, the logo, the title over the byline and the rating
// line, and the "Open" or "Get" button. A tap anywhere opens the item.
Item {
    id: row
    objectName: "storeRow"
    required property storeCard card
    signal opened
    signal activated

    implicitHeight: Math.max(86, line.implicitHeight + 16)

    MouseArea {
        anchors.fill: parent
        onClicked: row.opened()
    }
    RowLayout {
        id: line
        anchors.fill: parent
        spacing: 12
        Text {
            objectName: "storeRank"
            visible: row.card.rank > 0
            Layout.preferredWidth: 27
            text: row.card.rank
            textFormat: Text.PlainText
            color: QentTheme.colors.grey1
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        StoreItemLogo {
            card: row.card
            size: 54
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "storeRowTitle"
                Layout.fillWidth: true
                text: row.card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: QentTheme.colors.foreground
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: row.card.rowByline
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: QentTheme.colors.grey1
                font.pixelSize: 12
            }
            Text {
                objectName: "storeRating"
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
