import QtQuick
import Osvara.Shared
import Osvara.Store

// A card of the filtered catalog or of the collection, 104 high: the logo, the title over the
// tagline, and the action button with its price. A tap on the card opens the item. Laid out by
// anchors, as the catalog grid takes new cards into its delegates on every letter typed.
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
    StoreItemLogo {
        id: logo
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        card: card.value
        size: 48
    }
    Column {
        anchors.left: logo.right
        anchors.leftMargin: 12
        anchors.right: action.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "storeToolCardTitle"
            width: parent.width
            text: card.value.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: QentTheme.colors.foreground
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: card.value.summary
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: QentTheme.colors.grey1
            font.pixelSize: 12
        }
    }
    StoreActionButton {
        id: action
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        card: card.value
        onActivated: card.activated()
    }
}
