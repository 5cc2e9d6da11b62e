pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Store

// "Your collection" with "View all": its entries in pages of three, one page in place, two or more
// in a horizontal pager 284 high whose pages take 92% of the width, 40 apart. Rows are 94 high with
// dividers.
ColumnLayout {
    id: section
    required property StoreSectionList pages
    signal opened(string key)
    signal activated(string key)
    signal viewAll

    readonly property bool paged: pages.count > 1
    readonly property real rowHeight: 94
    visible: pages.count > 0
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        Text {
            objectName: "storeSectionTitle"
            Layout.fillWidth: true
            text: "Your collection"
            color: QentTheme.colors.foreground
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Text {
            objectName: "storeViewAll"
            text: "View all"
            color: QentTheme.tokens.violet77b
            font.pixelSize: 13
            MouseArea {
                anchors.fill: parent
                onClicked: section.viewAll()
            }
        }
    }

    component CollectionPage: Column {
        id: collectionPage
        required property StoreCardList cards
        Repeater {
            model: collectionPage.cards
            delegate: Column {
                id: entry
                required property storeCard card
                required property int index
                width: collectionPage.width
                Rectangle {
                    visible: entry.index > 0
                    width: parent.width
                    height: 1
                    color: QentTheme.colors.stroke
                }
                StoreCompactRow {
                    width: parent.width
                    height: section.rowHeight
                    card: entry.card
                    onOpened: section.opened(entry.card.key)
                    onActivated: section.activated(entry.card.key)
                }
            }
        }
    }

    CollectionPage {
        objectName: "storeCollectionInPlace"
        visible: !section.paged
        Layout.fillWidth: true
        cards: section.pages.count === 1 ? section.pages.cardsAt(0) : null
    }
    ListView {
        id: pager
        objectName: "storeCollectionPager"
        visible: section.paged
        Layout.fillWidth: true
        Layout.preferredHeight: section.paged ? 284 : 0
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        // The next page shows at the edge, a gap away from this page's buttons.
        spacing: 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        reuseItems: true
        model: section.paged ? section.pages : null
        delegate: CollectionPage {
            objectName: "storeCollectionPage"
            width: pager.width * 0.92
        }
    }
}
