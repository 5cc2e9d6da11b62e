import QtQuick
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Store

// A card of the filtered catalog or of the collection, 104 high: the logo, the title over the
// tagline, and the action button with its price. A tap on the card opens the item.
Rectangle {
    id: card
    objectName: "storeToolCard"
    required property storeCard value
    signal opened
    signal activated

    implicitHeight: 104
    radius: 14
    color: QentTheme.tokens.neutral11f

    MouseArea {
        anchors.fill: parent
        onClicked: card.opened()
    }
    RowLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        StoreItemLogo {
            card: card.value
            size: 48
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "storeToolCardTitle"
                Layout.fillWidth: true
                text: card.value.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: QentTheme.colors.foreground
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: card.value.summary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: QentTheme.colors.grey1
                font.pixelSize: 12
            }
        }
        StoreActionButton {
            card: card.value
            onActivated: card.activated()
        }
    }
}
