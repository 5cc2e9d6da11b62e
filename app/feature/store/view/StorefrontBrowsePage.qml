pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Store

// A browse page of Discover: the bar with its title, then in a centred column at most 900 wide the
// search field, the kind buttons, the category chips when the page has them, and the rows.
Page {
    id: page
    objectName: "storefrontBrowsePage"

    required property StorefrontBrowseController controller
    readonly property storefrontBrowseUiState ui: controller.state

    signal closeRequested(var result)

    Component.onDestruction: page.controller.release()

    background: Rectangle {
        color: QentTheme.colors.background
    }
    header: StorePageBar {
        title: page.ui.title
        onBack: page.closeRequested(undefined)
    }

    ColumnLayout {
        id: column
        width: Math.min(page.width - 48, 900)
        height: page.height
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12

        SearchField {
            id: search
            objectName: "browseSearch"
            Layout.fillWidth: true
            Layout.topMargin: 16
            placeholderText: page.ui.searchHint
            onTextEdited: page.controller.setQuery(text)
        }

        Row {
            objectName: "browseKinds"
            spacing: 6
            Repeater {
                model: page.controller.kinds
                delegate: Button {
                    id: kindButton
                    required property string categoryKey
                    required property string label
                    required property bool selected
                    objectName: "browseKind-" + categoryKey
                    flat: true
                    text: label
                    onClicked: page.controller.setKind(categoryKey)
                    contentItem: Text {
                        text: kindButton.text
                        textFormat: Text.PlainText
                        color: kindButton.selected ? QentTheme.colors.foreground : QentTheme.colors.grey1
                        font.pixelSize: 13
                        font.weight: kindButton.selected ? Font.DemiBold : Font.Normal
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitHeight: 30
                        radius: 15
                        color: kindButton.selected ? QentTheme.tokens.neutral18e : "transparent"
                    }
                }
            }
        }

        ListView {
            objectName: "browseCategories"
            visible: page.ui.showsCategories
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 32 : 0
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: page.controller.categories
            delegate: Rectangle {
                id: chip
                required property string categoryKey
                required property string label
                required property bool selected
                objectName: "browseCategory-" + categoryKey
                width: chipText.implicitWidth + 24
                height: 30
                radius: 15
                color: selected ? QentTheme.colors.foreground : QentTheme.tokens.neutral11f
                Accessible.role: Accessible.Button
                Accessible.name: label
                Accessible.selected: selected
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: chip.label
                    textFormat: Text.PlainText
                    color: chip.selected ? QentTheme.colors.background : QentTheme.colors.foreground
                    font.pixelSize: 13
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.controller.setCategory(chip.categoryKey)
                }
            }
        }

        ListView {
            id: rows
            objectName: "browseRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.controller.rows
            ScrollBar.vertical: ScrollBar {}
            delegate: Column {
                id: cell
                required property storeCard card
                required property int index
                width: rows.width
                Rectangle {
                    visible: cell.index > 0
                    width: parent.width
                    height: 1
                    color: QentTheme.colors.stroke
                }
                StoreRow {
                    width: parent.width
                    card: cell.card
                    onOpened: page.controller.open(cell.card.key)
                    onActivated: page.controller.open(cell.card.key)
                }
            }
        }
    }
}
