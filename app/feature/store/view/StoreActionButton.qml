import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Store

// A card's filled action button, 34 high, with its price under it when the card shows one.
Column {
    id: root
    required property storeCard card
    signal activated

    spacing: 4
    Button {
        id: button
        objectName: "storeActionButton"
        anchors.right: parent.right
        height: 34
        enabled: root.card.actionEnabled
        text: root.card.actionLabel
        onClicked: root.activated()
        contentItem: Text {
            text: button.text
            textFormat: Text.PlainText
            color: button.enabled ? QentTheme.tokens.onFill : QentTheme.colors.grey1
            font.pixelSize: 13
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 64
            radius: 17
            color: button.enabled ? (button.down ? QentTheme.tokens.violet55 : QentTheme.tokens.violet64) : QentTheme.colors.stroke
        }
    }
    Text {
        objectName: "storePrice"
        anchors.right: parent.right
        visible: root.card.showsPrice
        text: root.card.priceText
        textFormat: Text.PlainText
        color: QentTheme.colors.grey1
        font.pixelSize: 11
    }
}
