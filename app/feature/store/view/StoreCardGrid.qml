pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Store

// Cards in wrapped columns, two from 760 wide: each 104 high, 12 apart, under a heading with an
// optional trailing action. Inside a page's scroller only the rows in its view are built: the grid
// follows the scroller's position over a body as high as every row.
ColumnLayout {
    id: grid
    required property string title
    required property StoreCardList cards
    property string seeAllText: ""
    // The page's scroller; without one every row is built.
    property Flickable flickable: null
    signal opened(string key)
    signal activated(string key)
    signal seeAll

    readonly property int columns: width >= 760 ? 2 : 1
    readonly property real cardWidth: (width - (columns * 12 - 12)) / columns
    readonly property real rowPitch: 104 + 12
    readonly property int rowCount: Math.ceil(cards.count / columns)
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
            color: QentTheme.tokens.violet77b
            font.pixelSize: 13
            MouseArea {
                anchors.fill: parent
                onClicked: grid.seeAll()
            }
        }
    }
    Item {
        id: body
        Layout.fillWidth: true
        implicitHeight: Math.max(0, grid.rowCount * grid.rowPitch - 12)

        // How far the scroller has moved past the body's top, within the body.
        readonly property real scrolled: {
            const f = grid.flickable
            if (!f || !grid.visible)
                return 0
            // Read so that the offset follows the scroller and the layout above the grid.
            const dependencies = [f.contentY, f.contentHeight, grid.y, body.height]
            const top = body.mapToItem(f.contentItem, 0, 0).y
            return Math.max(0, Math.min(f.contentY - top, body.height - view.height))
        }

        GridView {
            id: view
            y: body.scrolled
            width: body.width + 12
            height: grid.flickable ? Math.min(grid.flickable.height, body.height) : body.height
            interactive: false
            // One row past the view either way; delegates taken out of view are reused.
            cacheBuffer: grid.rowPitch
            reuseItems: true
            cellWidth: width / grid.columns
            cellHeight: grid.rowPitch
            model: grid.cards
            delegate: StoreToolCard {
                required property storeCard card
                width: grid.cardWidth
                value: card
                onOpened: grid.opened(card.key)
                onActivated: grid.activated(card.key)
            }
        }
        Binding {
            target: view
            property: "contentY"
            value: body.scrolled
        }
    }
}
