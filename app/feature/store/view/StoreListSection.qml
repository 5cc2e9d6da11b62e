pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Store

// A titled list of the home: nothing without items; a heading with "See all"; a landscape row of
// editorial cards, or up to six rows in two columns from 760 wide (one column with dividers below).
ColumnLayout {
    id: section
    required property string title
    required property StoreCardList cards
    property bool landscape: false
    property bool showsSeeAll: true
    signal opened(string key)
    signal activated(string key)
    signal seeAll

    readonly property int columns: width >= 760 ? 2 : 1
    visible: cards.count > 0
    spacing: 10

    RowLayout {
        visible: section.title.length > 0 || section.showsSeeAll
        Layout.fillWidth: true
        Text {
            objectName: "storeSectionTitle"
            Layout.fillWidth: true
            text: section.title
            textFormat: Text.PlainText
            color: QentTheme.colors.foreground
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Text {
            objectName: "storeSeeAll"
            visible: section.showsSeeAll
            text: "See all"
            color: QentTheme.tokens.violet77b
            font.pixelSize: 13
            MouseArea {
                anchors.fill: parent
                onClicked: section.seeAll()
            }
        }
    }
    ListView {
        visible: section.landscape
        Layout.fillWidth: true
        Layout.preferredHeight: section.landscape ? 154 : 0
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        model: section.landscape ? section.cards : null
        delegate: StoreEditorialCard {
            required property storeCard card
            value: card
            onOpened: section.opened(card.key)
        }
    }
    GridLayout {
        visible: !section.landscape
        Layout.fillWidth: true
        columns: section.columns
        columnSpacing: 22
        rowSpacing: 0
        Repeater {
            model: section.landscape ? null : section.cards
            delegate: ColumnLayout {
                id: cell
                required property storeCard card
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: (section.width - 22 * (section.columns - 1)) / section.columns
                spacing: 0
                Rectangle {
                    visible: section.columns === 1 && cell.index > 0
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: QentTheme.colors.stroke
                }
                StoreRow {
                    Layout.fillWidth: true
                    card: cell.card
                    onOpened: section.opened(cell.card.key)
                    onActivated: section.opened(cell.card.key)
                }
            }
        }
    }
}
