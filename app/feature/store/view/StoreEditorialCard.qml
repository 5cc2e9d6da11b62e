import QtQuick
import QtQuick.Layouts
import Osvara.Store
import Osvara.Shared

// A landscape section's card, 275 × 154: the cover under a dark gradient (or the logo in the top
// right without one), then the badge, title, byline and price line at the bottom.
Rectangle {
    id: card
    objectName: "storeEditorialCard"
    required property storeCard value
    signal opened

    width: 275
    height: 154
    radius: 14
    color: value.accent
    clip: true

    StoreCover {
        anchors.fill: parent
        address: card.value.coverUrl
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.2; color: AppTheme.tokens(true).shade0 }
            GradientStop { position: 1; color: AppTheme.tokens(true).shade90 }
        }
    }
    StoreItemLogo {
        visible: card.value.showsLogo
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        card: card.value
        size: 42
    }
    MouseArea {
        anchors.fill: parent
        onClicked: card.opened()
    }
    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 14
        spacing: 2
        Text {
            text: card.value.kindBadge
            textFormat: Text.PlainText
            color: AppTheme.tokens(true).veil80
            font.pixelSize: 10
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: card.value.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.tokens(true).neutral100
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            text: card.value.cardByline
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.tokens(true).veil70b
            font.pixelSize: 12
        }
        Text {
            objectName: "storeEditorialPrice"
            text: card.value.priceLine
            textFormat: Text.PlainText
            color: AppTheme.tokens(true).neutral100
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
