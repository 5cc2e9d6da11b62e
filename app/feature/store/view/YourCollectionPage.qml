pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Store

// The collection page: the bar "Your collection" over every entry, agents first, with dividers.
Page {
    id: page
    objectName: "yourCollectionPage"

    required property YourCollectionController controller

    signal closeRequested(var result)

    Component.onDestruction: page.controller.release()

    Connections {
        target: page.controller
        function onCloseRequested() {
            page.closeRequested(undefined)
        }
    }

    background: Rectangle {
        color: QentTheme.colors.background
    }
    header: StorePageBar {
        title: "Your collection"
        onBack: page.closeRequested(undefined)
    }

    ListView {
        id: list
        objectName: "collectionRows"
        width: Math.min(page.width - 48, 900)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        topMargin: 12
        clip: true
        model: page.controller.entries
        ScrollBar.vertical: ScrollBar {}
        delegate: Column {
            id: entry
            required property storeCard card
            required property int index
            width: list.width
            Rectangle {
                visible: entry.index > 0
                width: parent.width
                height: 1
                color: QentTheme.colors.stroke
            }
            StoreCompactRow {
                width: parent.width
                card: entry.card
                onOpened: page.controller.open(entry.card.key)
                onActivated: page.controller.activate(entry.card.key)
            }
        }
    }
}
