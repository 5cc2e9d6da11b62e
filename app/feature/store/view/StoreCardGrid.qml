pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Store

// Cards in wrapped columns, two from 760 wide: each 104 high, 12 apart across and 10 down, under
// a heading with an optional trailing action.
ColumnLayout {
    id: grid
    required property string title
    required property StoreCardList cards
    property string seeAllText: ""
    signal opened(string key)
    signal activated(string key)
    signal seeAll

    readonly property int columns: width >= 760 ? 2 : 1
    readonly property real cardWidth: (width - (columns * 12 - 12)) / columns
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: grid.title
            textFormat: Text.PlainText
            color: QentTheme.colors.foreground
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Text {
            textFormat: Text.PlainText
            visible: grid.seeAllText.length > 0
            text: grid.seeAllText
            color: "#9C8CFF"
            font.pixelSize: 13
            MouseArea {
                anchors.fill: parent
                onClicked: grid.seeAll()
            }
        }
    }
    Flow {
        Layout.fillWidth: true
        spacing: 12
        Repeater {
            model: grid.cards
            delegate: StoreToolCard {
                required property storeCard card
                width: grid.cardWidth
                value: card
                onOpened: grid.opened(card.key)
                onActivated: grid.activated(card.key)
            }
        }
    }
}
